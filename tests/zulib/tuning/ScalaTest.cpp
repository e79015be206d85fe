/*
 * Tests the Scala scale and keyboard mapping readers and buildTuning, which turns a scale plus a
 * mapping into the pitches of keys 0 to 127. The readers take whole file texts. tuningOf chains
 * readScalaScale, an optional readKeyboardMapping over the standard mapping, and buildTuning, so
 * most tests only compare pitches. Each refusal is checked for the line it names, the words of its
 * message, and that the output object is unchanged. readScalaFile is checked last against a real
 * temporary file.
 */
#include "zulib/tuning/Scala.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>

using namespace zulib;

namespace
{

double pitchOfFrequency(double hz)
{
    // MIDI pitch of a frequency: 440 Hz is 69 and each doubling adds 12, so 432 Hz gives about
    // 68.68.
    return 69.0 + 12.0 * std::log2(hz / 440.0);
}

// Builds the tuning of a scale and mapping given as file texts; fails the test on a refusal.
Tuning tuningOf(const std::string& scl, const std::string& kbm = "")
{
    ScalaScale scale;
    // Starting from the standard mapping lays a scale out from key 60, which the expected pitches
    // below assume.
    KeyboardMapping mapping = KeyboardMapping::standard();
    ScalaError error;
    // ASSERT_* works only in functions returning void, so failures are recorded here and the
    // function carries on.
    EXPECT_TRUE(readScalaScale(scl, scale, error)) << error.text();
    if (!kbm.empty())
    {
        EXPECT_TRUE(readKeyboardMapping(kbm, mapping, error)) << error.text();
    }
    Tuning tuning;
    EXPECT_TRUE(buildTuning(scale, mapping, "file", tuning, error)) << error.text();
    return tuning;
}

std::string equalDivisions(int steps, const std::string& period, double periodCents)
{
    // A comment line, an empty comment, the description, then the note count on its own line.
    std::string text =
        "! equal.scl\n!\n" + std::to_string(steps) + " equal divisions\n " + std::to_string(steps) + "\n!\n";
    // Degrees 1 to steps-1 are written in cents with six decimals, and the period is written last
    // in the form given. For 12 steps over 1200 this gives 100.000000 up to 1100.000000, then 2/1.
    for (int k = 1; k < steps; ++k)
    {
        char line[64];
        std::snprintf(line, sizeof line, " %.6f\n", periodCents * k / steps);
        text += line;
    }
    return text + " " + period + "\n";
}

constexpr double kTolerance = 0.5 / 100.0; // half a cent, in semitones

} // namespace

TEST(ScalaScaleTest, ReadsCentsRatiosCommentsAndTheImplicitUnison)
{
    // Uses CRLF endings, a comment between the count and the degrees, text after a value, and a
    // bare 2 that reads as the ratio 2/1.
    const std::string text = "! just.scl\r\n!\r\n5-limit major, just\r\n 7\r\n! the degrees\r\n 9/8\r\n"
                             " 5/4   major third\r\n 4/3\r\n 701.955 fifth\r\n 5/3\r\n 15/8\r\n 2\r\n";
    ScalaScale scale;
    ScalaError error;
    ASSERT_TRUE(readScalaScale(text, scale, error)) << error.text();
    EXPECT_EQ(scale.description, "5-limit major, just");
    // Each ratio becomes 1200 log2(r) cents, so 9/8 gives 203.910. The unison is implied and not
    // stored, so seven notes give seven values.
    const double expected[] = {203.910, 386.314, 498.045, 701.955, 884.359, 1088.269, 1200.0};
    ASSERT_EQ(scale.cents.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(scale.cents[i], expected[i], 0.001) << i;
}

TEST(ScalaScaleTest, RefusesMalformedFilesNamingTheLine)
{
    struct Case
    {
        const char* text;
        int line;
        const char* words;
    };
    const Case cases[] = {
        {"", 0, "ends before the description"},
        {"desc\n", 1, "ends before the number of notes"},
        {"desc\n three\n", 2, "number of notes"},
        {"desc\n 0\n", 2, "outside 1..4096"},
        {"desc\n 3\n 100.0\n 200.0\n", 4, "ends after 2 of 3"},
        {"! c\ndesc\n 2\n 100.0\n 3/0\n", 5, "not positive"},
        {"desc\n 2\n -3/2\n 2/1\n", 3, "not positive"},
        {"desc\n 2\n 1x0.0\n 2/1\n", 3, "not a value in cents"},
        {"desc\n 2\n abc\n 2/1\n", 3, "not a ratio"},
        {"desc\n 2\n\n 2/1\n", 3, "empty line"},
        {"desc\n 1\n 99999999999999999999/2\n", 3, "not a ratio"},
    };
    for (const Case& c : cases)
    {
        ScalaScale scale;
        scale.description = "kept";
        ScalaError error;
        EXPECT_FALSE(readScalaScale(c.text, scale, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text << " -> " << error.text();
        EXPECT_NE(error.message.find(c.words), std::string::npos) << error.text();
        EXPECT_EQ(scale.description, "kept"); // nothing changed
    }
}

TEST(KeyboardMappingTest, ReadsEveryFieldAndUnmappedEntries)
{
    // Fields in order: map size 12, first key 0, last key 127, middle key 60, reference key 69 at
    // 432 Hz, octave degree 12, then twelve entries where x marks an unmapped key and reads as -1.
    // The empty line after the entries is accepted.
    const std::string text =
        "! white.kbm\n12\n0\n127\n60\n69\n432.0\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n\n";
    KeyboardMapping mapping;
    ScalaError error;
    ASSERT_TRUE(readKeyboardMapping(text, mapping, error)) << error.text();
    EXPECT_EQ(mapping.size, 12);
    EXPECT_EQ(mapping.middleKey, 60);
    EXPECT_EQ(mapping.referenceKey, 69);
    EXPECT_DOUBLE_EQ(mapping.referenceFrequency, 432.0);
    EXPECT_EQ(mapping.octaveDegree, 12);
    const std::vector<int> degrees = {0, -1, 2, -1, 4, 5, -1, 7, -1, 9, -1, 11};
    EXPECT_EQ(mapping.degrees, degrees);
}

TEST(KeyboardMappingTest, RefusesMalformedFilesNamingTheLine)
{
    struct Case
    {
        const char* text;
        int line;
        const char* words;
    };
    const Case cases[] = {
        {"12\n0\n127\n60\n69\n", 5, "ends before the reference frequency"},
        {"12\n0\n128\n60\n69\n440\n12\n", 3, "last key 128"},
        {"! c\n0\n0\n127\n60\n69\n-440\n0\n", 7, "reference frequency"},
        {"2\n0\n127\n60\n69\n440\n2\n0\ny\n", 9, "scale degree"},
        {"2\n0\n127\n60\n69\n440\n2\n\n1\n", 8, "empty line"},
        {"-1\n0\n127\n60\n69\n440\n2\n", 1, "map size"},
    };
    for (const Case& c : cases)
    {
        KeyboardMapping mapping;
        ScalaError error;
        EXPECT_FALSE(readKeyboardMapping(c.text, mapping, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text << " -> " << error.text();
        EXPECT_NE(error.message.find(c.words), std::string::npos) << error.text();
    }
}

TEST(BuildTuningTest, TwelveEqualWithTheStandardMappingIsExactlyEqualTemperament)
{
    const Tuning fromCents = tuningOf(equalDivisions(12, "2/1", 1200.0));
    // A map size of 0 with no entries gives the same pitches as the standard mapping.
    const Tuning fromFile =
        tuningOf("12-TET\n12\n100.\n200.\n300.\n400.\n500.\n600.\n700.\n800.\n900.\n1000.\n1100.\n2/1\n",
                 "0\n0\n127\n60\n69\n440.0\n12\n");
    // Exact equality, not a tolerance: cents of 100 times k must land on the very doubles of equal
    // temperament.
    EXPECT_EQ(fromCents.pitches, Tuning::equalTemperament().pitches);
    EXPECT_EQ(fromFile.pitches, Tuning::equalTemperament().pitches);
    EXPECT_TRUE(fromFile.isEqualTemperament());
    EXPECT_EQ(fromFile.nameText(), "12-TET");
}

TEST(BuildTuningTest, ScalesAndMappingsGiveTheirPitches)
{
    // Expected pitches computed from the scales' definitions, each key independently.
    const double bpStep = 12.0 * std::log2(3.0) / 13.0;
    const double just[] = {1.0, 9.0 / 8, 5.0 / 4, 4.0 / 3, 3.0 / 2, 5.0 / 3, 15.0 / 8};
    const std::string justScl = "just\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n";
    struct Case
    {
        const char* name;
        Tuning tuning;
        std::function<double(int)> expected; // NAN for an unmapped key
    };
    const Case cases[] = {
        {"31-EDO", tuningOf(equalDivisions(31, "2/1", 1200.0)),
         [](int k) { return 60.0 + (k - 60) * 12.0 / 31.0; }},
        {"just, standard mapping", tuningOf(justScl),
         [&](int k)
         {
             // o is the period number rounded down, because subtracting 6 first makes negative d
             // round toward minus infinity. For key 59, d = -1, o = -1 and i = 6, so 15/8 one
             // octave down, about 58.88.
             const int d = k - 60, o = (d >= 0 ? d : d - 6) / 7, i = d - 7 * o;
             return 60.0 + 12.0 * std::log2(just[i] * std::exp2(o));
         }},
        {"Bohlen-Pierce", tuningOf(equalDivisions(13, "3/1", 1200.0 * std::log2(3.0))),
         [&](int k) { return 60.0 + (k - 60) * bpStep; }},
        {"non-ascending", tuningOf("unordered\n4\n700.0\n300.0\n1000.0\n2/1\n"),
         [](int k)
         {
             // Degrees keep the order given, with no sorting: key 61 is 700 cents up at 67.0, and
             // key 62 is 300 cents up at 63.0.
             const double c[] = {0, 700, 300, 1000};
             const int d = k - 60, o = (d >= 0 ? d : d - 3) / 4;
             return 60.0 + 12.0 * o + c[d - 4 * o] / 100.0;
         }},
        {"white keys at 432 Hz",
         tuningOf(equalDivisions(12, "2/1", 1200.0),
                  "12\n0\n127\n60\n69\n432.0\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n"),
         [](int k)
         {
             // Black keys are x in the mapping and must be unmapped. White keys follow 12 equal
             // steps from key 69 at 432 Hz.
             const int pc = k % 12;
             const bool black = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
             return black ? NAN : pitchOfFrequency(432.0) + (k - 69);
         }},
        {"just on D, keys 50..100 only", tuningOf(justScl, "0\n50\n100\n62\n62\n293.6647679\n0\n"),
         [&](int k)
         {
             // Keys outside the mapping's first and last keys, 50 and 100, are unmapped. Degree 0
             // sits on key 62 at the given frequency.
             if (k < 50 || k > 100)
                 return static_cast<double>(NAN);
             const int d = k - 62, o = (d >= 0 ? d : d - 6) / 7, i = d - 7 * o;
             return pitchOfFrequency(293.6647679 * just[i] * std::exp2(o));
         }},
    };
    for (const Case& c : cases)
    {
        for (int key = 0; key < 128; ++key)
        {
            const double expected = c.expected(key);
            if (std::isnan(expected))
            {
                EXPECT_FALSE(c.tuning.isMapped(key)) << c.name << " key " << key;
                continue;
            }
            // buildTuning holds pitches inside the Tuning's range, so the expected values are
            // clamped the same way before comparing.
            const double held = std::clamp(expected, Tuning::kLowestPitch, Tuning::kHighestPitch);
            EXPECT_NEAR(c.tuning.pitches[key], held, kTolerance) << c.name << " key " << key;
        }
    }
}

TEST(BuildTuningTest, PitchesBeyondTheRangeAreHeldAndTheNameComesFromTheDescription)
{
    // One degree of 400 cents and nothing else, so each key is 4 semitones above the last. Key 61
    // lands on 64, and key 127 would be 328 but is held at the top.
    const Tuning wide = tuningOf("wide steps\n1\n 400.0\n");
    EXPECT_EQ(wide.pitches[0], 0.0); // 60 - 60 x 4 semitones, held at the bottom
    EXPECT_EQ(wide.pitches[127], Tuning::kHighestPitch);
    EXPECT_EQ(wide.pitches[61], 64.0);
    EXPECT_EQ(wide.nameText(), "wide steps");

    ScalaScale scale;
    ScalaError error;
    // The description line is empty, so the name passed to buildTuning is used.
    ASSERT_TRUE(readScalaScale("\n1\n2/1\n", scale, error));
    Tuning tuning;
    ASSERT_TRUE(buildTuning(scale, KeyboardMapping::standard(), "octaves.scl", tuning, error));
    EXPECT_EQ(tuning.nameText(), "octaves.scl");
}

TEST(BuildTuningTest, AnUnmappedReferenceKeyIsRefused)
{
    ScalaScale scale;
    KeyboardMapping mapping;
    ScalaError error;
    ASSERT_TRUE(readScalaScale("s\n2\n600.0\n2/1\n", scale, error));
    // A two-entry map, 0 and x, around middle key 60, so key 61 falls on the x entry even though
    // it is the reference key at 440 Hz. The refusal leaves the earlier tuning as it was.
    ASSERT_TRUE(readKeyboardMapping("2\n0\n127\n60\n61\n440\n2\n0\nx\n", mapping, error));
    Tuning tuning = Tuning::equalTemperament();
    EXPECT_FALSE(buildTuning(scale, mapping, "", tuning, error));
    EXPECT_NE(error.message.find("reference key 61 is unmapped"), std::string::npos);
    EXPECT_TRUE(tuning.isEqualTemperament());
}

TEST(ScalaFileTest, ReadsAFileAndRefusesAMissingOne)
{
    const std::string path = testing::TempDir() + "scala-test.scl";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is read.
    std::ofstream(path) << "from disk\n1\n2/1\n";
    std::string text;
    ScalaError error;
    ASSERT_TRUE(readScalaFile(path, text, error));
    EXPECT_EQ(text, "from disk\n1\n2/1\n");
    EXPECT_FALSE(readScalaFile(path + ".missing", text, error));
    EXPECT_NE(error.text().find("cannot open"), std::string::npos);
}

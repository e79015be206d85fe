/*
 * Parses the text of Scala scale and keyboard-mapping files and turns the pair into a 128-key
 * Tuning. LineReader hands out lines with comment lines skipped but still counted, so each refusal
 * can name the file's own line number; readNumberLine and parsePitch read the single fields, and
 * fail stores line and message in a ScalaError. Each reader fills a local value and moves it into
 * out only once everything has parsed. buildTuning sends each key through the mapping pattern to a
 * scale degree, then to cents, and places the result relative to the reference key. loadScalaFiles
 * chains file reading, parsing and building, with 12-TET and the standard mapping standing in for
 * empty paths.
 */
#include "zulib/tuning/Scala.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace zulib
{
namespace
{

// The 1 MiB cap on a file's size; readScalaFile refuses a file as soon as the text it has read
// grows past it.
constexpr size_t kMaxFileSize = 1 << 20;

// Newline is left out because LineReader has already split the text on it.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The first whitespace-separated word of the line; the rest is free text.
std::string_view firstWordOf(std::string_view line)
{
    // For "  3/2 fifth" this gives "3/2"; a blank or all-space line gives an empty view, which
    // callers treat as "nothing here".
    size_t begin = 0;
    while (begin < line.size() && isSpace(line[begin]))
        ++begin;
    size_t end = begin;
    while (end < line.size() && !isSpace(line[end]))
        ++end;
    return line.substr(begin, end - begin);
}

// Walks the lines of a file, skipping comment lines, and counts line numbers.
class LineReader
{
public:
    explicit LineReader(std::string_view text) : m_text(text)
    {
        // A byte-order mark is not part of the first line.
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF")
            m_text.remove_prefix(3);
    }

    // The next line that is not a comment, without its line ending; false at the end.
    bool next(std::string_view& line)
    {
        // Each pass consumes one physical line, comment lines included, so m_line stays equal to
        // the file's own line number.
        while (m_position < m_text.size())
        {
            // With no newline left, the rest of the text is the last line and m_position moves to
            // the end, which stops the loop next time.
            const size_t end = m_text.find('\n', m_position);
            std::string_view raw = m_text.substr(
                m_position, end == std::string_view::npos ? std::string_view::npos : end - m_position);
            m_position = end == std::string_view::npos ? m_text.size() : end + 1;
            ++m_line;
            // Drops the '\r' of a CRLF ending so Windows-style files read the same.
            if (!raw.empty() && raw.back() == '\r')
                raw.remove_suffix(1);
            // Only a '!' in the very first column marks a comment; " !x" is an ordinary line.
            if (!raw.empty() && raw.front() == '!')
                continue;
            line = raw;
            return true;
        }
        return false;
    }

    // Whether every line still to come is blank or a comment.
    bool onlyBlankLinesLeft() const
    {
        // Looks ahead on a copy, so the caller's position and line count do not move; the copy
        // shares the same text because m_text is a view.
        LineReader rest = *this;
        std::string_view line;
        while (rest.next(line))
            if (!firstWordOf(line).empty())
                return false;
        return true;
    }

    // The number of the last line consumed; it is 0 before any read and keeps the last line's
    // number once the text runs out, which is what the "file ends" messages report.
    int line() const { return m_line; }

private:
    std::string_view m_text;
    size_t m_position = 0;
    int m_line = 0;
};

// from_chars does not accept a leading '+', so one is stripped first. The function returns true
// only when the whole word is a number: "12abc", "", "+" and values that overflow long long all
// give false.
bool parseInteger(std::string_view word, long long& out)
{
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size() && !word.empty();
}

bool parseDouble(std::string_view word, double& out)
{
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    // from_chars accepts "inf" and "nan", so isfinite is what keeps them out.
    return ec == std::errc() && end == word.data() + word.size() && !word.empty() && std::isfinite(out);
}

// Always returns false, so callers can write "return fail(...)".
bool fail(ScalaError& error, int line, std::string message)
{
    error.line = line;
    error.message = std::move(message);
    return false;
}

// One degree of a scale: cents when the word holds a dot, else a ratio "a/b" or a whole "a".
bool parsePitch(std::string_view word, double& cents, std::string& problem)
{
    if (word.empty())
    {
        problem = "expected a pitch (cents with a dot, or a ratio), found an empty line";
        return false;
    }
    // Any dot means cents, so "701.955" is read as cents. A word such as "3.0/2" also lands here
    // and is refused, because of the trailing "/2".
    if (word.find('.') != std::string_view::npos)
    {
        if (!parseDouble(word, cents))
        {
            problem = "\"" + std::string(word) + "\" is not a value in cents";
            return false;
        }
        return true;
    }
    const size_t slash = word.find('/');
    long long numerator = 0;
    // The default of 1 lets a plain whole number such as "2" act as the ratio 2/1, which is 1200
    // cents.
    long long denominator = 1;
    const bool read = slash == std::string_view::npos ? parseInteger(word, numerator)
                                                      : parseInteger(word.substr(0, slash), numerator) &&
                                                            parseInteger(word.substr(slash + 1), denominator);
    if (!read)
    {
        problem = "\"" + std::string(word) + "\" is not a ratio";
        return false;
    }
    // A zero or negative ratio has no logarithm. For example, "3/2" gives 1200 * log2(1.5), about
    // 701.955 cents.
    if (numerator <= 0 || denominator <= 0)
    {
        problem = "the ratio \"" + std::string(word) + "\" is not positive";
        return false;
    }
    cents = 1200.0 * std::log2(static_cast<double>(numerator) / static_cast<double>(denominator));
    return true;
}

// A whole number on a line of its own (what follows it is a comment).
bool readNumberLine(LineReader& lines, const char* what, long long low, long long high, long long& out,
                    ScalaError& error)
{
    std::string_view line;
    if (!lines.next(line))
        return fail(error, lines.line(), std::string("the file ends before the ") + what);
    const std::string_view word = firstWordOf(line);
    // Only the first word counts, so any text after the number on that line is ignored.
    if (!parseInteger(word, out))
        return fail(error, lines.line(),
                    std::string("expected the ") + what + " (a whole number), found \"" + std::string(word) +
                        "\"");
    // Both bounds are inclusive.
    if (out < low || out > high)
        return fail(error, lines.line(),
                    std::string("the ") + what + " " + std::to_string(out) + " is outside " +
                        std::to_string(low) + ".." + std::to_string(high));
    return true;
}

// Rounds toward negative infinity, while C++ '/' truncates toward zero. floorDivide(-1, 12): q is
// 0 and the remainder -1 is nonzero with signs that differ, so the result is -1, which puts the
// key just below the middle key in the previous pattern at index 11. b must not be 0.
long long floorDivide(long long a, long long b)
{
    const long long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

} // namespace

std::string ScalaError::text() const
{
    return line > 0 ? "line " + std::to_string(line) + ": " + message : message;
}

bool readScalaScale(std::string_view text, ScalaScale& out, ScalaError& error)
{
    LineReader lines(text);
    ScalaScale scale;
    std::string_view line;
    // The first line that is not a comment is the description, even when it is blank.
    if (!lines.next(line))
        return fail(error, lines.line(), "the file ends before the description");
    // The description is the whole line, which may be empty.
    size_t begin = 0;
    while (begin < line.size() && isSpace(line[begin]))
        ++begin;
    scale.description = std::string(line.substr(begin));
    while (!scale.description.empty() && isSpace(scale.description.back()))
        scale.description.pop_back();

    long long count = 0;
    // A scale needs at least one degree, because its last degree is the repeat interval.
    if (!readNumberLine(lines, "number of notes", 1, kScalaMaxDegrees, count, error))
        return false;
    scale.cents.reserve(static_cast<size_t>(count));
    for (long long n = 0; n < count; ++n)
    {
        if (!lines.next(line))
            return fail(error, lines.line(),
                        "the file ends after " + std::to_string(n) + " of " + std::to_string(count) +
                            " pitches");
        double cents = 0;
        std::string problem;
        // A blank line here gives an empty word, which parsePitch refuses instead of skipping.
        if (!parsePitch(firstWordOf(line), cents, problem))
            return fail(error, lines.line(), problem);
        scale.cents.push_back(cents);
    }
    out = std::move(scale);
    return true;
}

bool readKeyboardMapping(std::string_view text, KeyboardMapping& out, ScalaError& error)
{
    LineReader lines(text);
    KeyboardMapping mapping;
    long long value = 0;
    // A map size of 0 is allowed and means a linear mapping with no pattern entries.
    if (!readNumberLine(lines, "map size", 0, kScalaMaxDegrees, value, error))
        return false;
    mapping.size = static_cast<int>(value);
    if (!readNumberLine(lines, "first key", 0, 127, value, error))
        return false;
    mapping.firstKey = static_cast<int>(value);
    if (!readNumberLine(lines, "last key", 0, 127, value, error))
        return false;
    mapping.lastKey = static_cast<int>(value);
    if (!readNumberLine(lines, "middle key", 0, 127, value, error))
        return false;
    mapping.middleKey = static_cast<int>(value);
    if (!readNumberLine(lines, "reference key", 0, 127, value, error))
        return false;
    mapping.referenceKey = static_cast<int>(value);

    std::string_view line;
    if (!lines.next(line))
        return fail(error, lines.line(), "the file ends before the reference frequency");
    const std::string_view word = firstWordOf(line);
    // Besides 0 and negative values, the "> 0" test written in negated form also turns away NaN.
    if (!parseDouble(word, mapping.referenceFrequency) || !(mapping.referenceFrequency > 0))
        return fail(error, lines.line(),
                    "expected the reference frequency in Hz (above 0), found \"" + std::string(word) + "\"");
    // Converts the frequency to a fractional MIDI note: 440 Hz gives 69, 880 Hz gives 81, and the
    // default 261.6256 Hz gives about 60.
    mapping.referencePitch = 69.0 + 12.0 * std::log2(mapping.referenceFrequency / 440.0);

    if (!readNumberLine(lines, "octave degree", 0, kScalaMaxDegrees, value, error))
        return false;
    mapping.octaveDegree = static_cast<int>(value);

    // Entries the file leaves out are unmapped keys.
    mapping.degrees.assign(static_cast<size_t>(mapping.size), KeyboardMapping::kUnmapped);
    for (int k = 0; k < mapping.size; ++k)
    {
        // If the file ends before all map-size entries, the mapping is still accepted, with the
        // remaining keys unmapped.
        if (!lines.next(line))
            break;
        const std::string_view entry = firstWordOf(line);
        // A blank line with only blank or comment lines after it ends the entries early; a blank
        // line with more entries after it is refused below.
        if (entry.empty() && lines.onlyBlankLinesLeft())
            break;
        if (entry.empty())
            return fail(error, lines.line(), "expected a scale degree or x, found an empty line");
        if (entry == "x" || entry == "X")
            continue;
        long long degree = 0;
        // Degrees are limited to kScalaMaxDegrees, not to the scale's size; buildTuning wraps
        // larger degrees into higher repeats.
        if (!parseInteger(entry, degree) || degree < 0 || degree > kScalaMaxDegrees)
            return fail(error, lines.line(),
                        "expected a scale degree 0.." + std::to_string(kScalaMaxDegrees) + " or x, found \"" +
                            std::string(entry) + "\"");
        mapping.degrees[static_cast<size_t>(k)] = static_cast<int>(degree);
    }
    out = std::move(mapping);
    return true;
}

bool readScalaFile(const std::string& path, std::string& out, ScalaError& error)
{
    error.line = 0;
    // The fclose deleter closes the file on every return. A failed fopen leaves the pointer null,
    // and unique_ptr does not call the deleter on null.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return fail(error, 0, "cannot open " + path);
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
    {
        text.append(buffer, got);
        // Checked after each 4096-byte block, so an oversized file is dropped without reading all
        // of it.
        if (text.size() > kMaxFileSize)
            return fail(error, 0, path + " is larger than a tuning file can be");
    }
    // fread returns 0 both at end of file and on error; ferror tells the two apart.
    if (std::ferror(file.get()))
        return fail(error, 0, "cannot read " + path);
    out = std::move(text);
    return true;
}

bool buildTuning(const ScalaScale& scale, const KeyboardMapping& mapping, std::string_view fallbackName,
                 Tuning& out, ScalaError& error)
{
    const long long n = static_cast<long long>(scale.cents.size());
    // readScalaScale never yields an empty scale, but this function takes any ScalaScale, and n is
    // the divisor below.
    if (n == 0)
        return fail(error, 0, "the scale has no degrees");
    // Cents of any degree, the scale repeating at its last entry.
    auto degreeCents = [&](long long degree)
    {
        // Degree d splits into repeats * n + index. With 12-TET (n = 12), degree 14 gives repeats
        // 1 and index 2, so 1200 + 200 = 1400 cents; degree -1 gives repeats -1 and index 11, so
        // -1200 + 1100 = -100.
        const long long repeats = floorDivide(degree, n);
        const long long index = degree - repeats * n;
        // Index 0 is the implicit 1/1 at 0 cents; index i is stored at position i - 1.
        const double within = index == 0 ? 0.0 : scale.cents[static_cast<size_t>(index - 1)];
        return static_cast<double>(repeats) * scale.cents.back() + within;
    };
    // Cents of a key above degree 0 of the middle key, or false for an unmapped key.
    auto keyCents = [&](int key, double& cents)
    {
        if (key < mapping.firstKey || key > mapping.lastKey)
            return false;
        const long long offset = key - mapping.middleKey;
        // In a linear mapping, each key's distance from the middle key is its degree.
        if (mapping.size == 0)
        {
            cents = degreeCents(offset);
            return true;
        }
        // Splits the offset into whole patterns and a position in the pattern. For size 12 and
        // middle key 60, key 48 has offset -12, which gives patterns -1 and index 0.
        const long long patterns = floorDivide(offset, mapping.size);
        const long long index = offset - patterns * mapping.size;
        const int degree = mapping.degrees[static_cast<size_t>(index)];
        if (degree == KeyboardMapping::kUnmapped)
            return false;
        const long long octave = mapping.octaveDegree == 0 ? n : mapping.octaveDegree;
        // Each whole pattern shifts the pitch by the cents of the octave degree. For 12-TET, key
        // 48 with degree 0 gives 0 + (-1 * 1200) = -1200 cents.
        cents = degreeCents(degree) + static_cast<double>(patterns) * degreeCents(octave);
        return true;
    };

    double referenceCents = 0;
    // Every pitch is measured from the reference key, so it must be mapped.
    if (!keyCents(mapping.referenceKey, referenceCents))
        return fail(error, 0,
                    "the reference key " + std::to_string(mapping.referenceKey) +
                        " is unmapped, so no key can be tuned from it");
    Tuning tuning;
    for (int key = 0; key < Tuning::kKeyCount; ++key)
    {
        double cents = 0;
        if (keyCents(key, cents))
            tuning.setPitch(key, mapping.referencePitch + (cents - referenceCents) / 100.0);
        else
            tuning.unmap(key);
    }
    tuning.setName(scale.description.empty() ? fallbackName : std::string_view(scale.description));
    // out changes only on success.
    out = tuning;
    return true;
}

ScalaScale equalTemperedScale()
{
    ScalaScale scale;
    scale.description = "12-tone equal temperament";
    // The degrees are 100 through 1200 cents; the last, 1200, is the octave the scale repeats at.
    for (int step = 1; step <= 12; ++step)
        scale.cents.push_back(100.0 * step);
    return scale;
}

bool loadScalaFiles(const std::string& scalePath, const std::string& mappingPath, Tuning& out,
                    std::string& description, std::string& error)
{
    // These defaults stand when the matching path is empty.
    ScalaScale scale = equalTemperedScale();
    KeyboardMapping mapping = KeyboardMapping::standard();
    ScalaError problem;
    std::string text;
    // Short-circuiting skips the parse when the read fails. problem and text are reused for the
    // mapping file below.
    if (!scalePath.empty() &&
        !(readScalaFile(scalePath, text, problem) && readScalaScale(text, scale, problem)))
    {
        error = problem.line > 0 ? scalePath + ", " + problem.text() : problem.text();
        return false;
    }
    if (!mappingPath.empty() &&
        !(readScalaFile(mappingPath, text, problem) && readKeyboardMapping(text, mapping, problem)))
    {
        error = problem.line > 0 ? mappingPath + ", " + problem.text() : problem.text();
        return false;
    }
    // The fallback name is the scale file's name without its directory, with '/' and '\' both
    // counted as separators; for example, "/a/b/just.scl" gives "just.scl".
    std::string fallback = scalePath.empty() ? std::string("12-TET") : scalePath;
    if (const size_t slash = fallback.find_last_of("/\\"); slash != std::string::npos)
        fallback.erase(0, slash + 1);
    Tuning tuning;
    if (!buildTuning(scale, mapping, fallback, tuning, problem))
    {
        // A build failure is blamed on the mapping file when one was given, and otherwise on the
        // scale path.
        error = (mappingPath.empty() ? scalePath : mappingPath) + ": " + problem.text();
        return false;
    }
    description = scale.description.empty() ? fallback : scale.description;
    out = tuning;
    return true;
}

} // namespace zulib

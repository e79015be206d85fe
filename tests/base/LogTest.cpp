/*
 * Checks the logging front end: the line a LOG_LINE call produces, the qualified name cut from a
 * compiler's function signature, nested captures, and the fixed-buffer text that formats values
 * and truncates long messages.
 */
#include "base/log.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace demo
{
struct Widget
{
    int run(int value)
    {
        LOG_LINE("Value " << value << " and " << 3.5f);
        // __LINE__ − 1 is the line of the LOG_LINE call above, which the expected prefix must
        // name; moving either line breaks the test.
        return __LINE__ - 1;
    }
};
} // namespace demo

TEST(Log, LineCarriesQualifiedFunctionLineAndMessage)
{
    testsupport::LogCapture capture;
    demo::Widget widget;
    const int line = widget.run(42);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "demo::Widget::run@" + std::to_string(line) + ": Value 42 and 3.5");
}

TEST(Log, QualifiedNameFromSignatures)
{
    struct Case
    {
        const char* pretty;
        const char* expected;
    };
    // Return types, parameters, qualifiers and a trailing [with ...] clause are cut away, while
    // written template arguments such as Thing<T> and the parentheses of operator() stay.
    const Case cases[] = {
        {"bool zulib::Engine::setSingle(uint32_t)", "zulib::Engine::setSingle"},
        {"zulib::Engine::Engine(zulib::IEngineListener&)", "zulib::Engine::Engine"},
        {"static bool zulib::Sysex::readFile(std::vector<unsigned char>&, const std::string&)",
         "zulib::Sysex::readFile"},
        {"void zulib::Thing<T>::run() [with T = int]", "zulib::Thing<T>::run"},
        {"const std::vector<std::pair<int, int> >& a::b() const", "a::b"},
        {"int main()", "main"},
        {"bool a::B::operator()(int)", "a::B::operator()"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::qualifiedFunctionName(c.pretty), c.expected) << c.pretty;
}

TEST(Log, CaptureRestoresPreviousSink)
{
    {
        testsupport::LogCapture first;
        {
            // The inner capture takes the first line; once it ends, lines reach the outer capture
            // again, which never sees inner.
            testsupport::LogCapture second;
            LOG_LINE("inner");
            EXPECT_EQ(second.lines().size(), 1u);
        }
        LOG_LINE("outer");
        ASSERT_EQ(first.lines().size(), 1u);
        EXPECT_EQ(first.message(0), "outer");
    }
}

// The fixed-buffer text prints every value exactly as a standard stream does by default, so log
// lines keep their texts.
TEST(Log, TextPrintsValuesAsAStreamDoes)
{
    // Formats one value both through a default ostringstream and through LogText and returns the
    // two texts for comparison.
    auto both = [](auto value)
    {
        std::ostringstream stream;
        stream << value;
        base::LogText text;
        text << value;
        return std::pair<std::string, std::string>(stream.str(), std::string(text.view()));
    };
    // The cases cover integer extremes, floats that need the stream's six significant digits or
    // its exponent form, negative zero, infinity, characters (a uint8_t prints as a character) and
    // three string types.
    const std::vector<std::pair<std::string, std::string>> cases = {
        both(0),
        both(-42),
        both(2147483647),
        both(static_cast<int64_t>(-9223372036854775807LL)),
        both(static_cast<uint64_t>(18446744073709551615ULL)),
        both(static_cast<uint16_t>(65535)),
        both(3.5f),
        both(0.1f),
        both(1e-7f),
        both(123456789.0f),
        both(-0.0f),
        both(49920.0),
        both(1.0 / 3.0),
        both(std::numeric_limits<float>::infinity()),
        both('x'),
        both(static_cast<uint8_t>('A')),
        both(true),
        both("text"),
        both(std::string("a string")),
        both(std::string_view("a view")),
    };
    for (const auto& [stream, text] : cases)
        EXPECT_EQ(text, stream);
}

TEST(Log, TextLongerThanTheBufferEndsInAMark)
{
    base::LogText text;
    const std::string chunk(1000, 'a');
    // Three 1000-character chunks overflow the buffer, so the last part never appears and the text
    // ends, at exactly kCapacity characters, in an a followed by the three-dot mark.
    text << chunk << chunk << chunk << "never seen";
    EXPECT_TRUE(text.truncated());
    EXPECT_EQ(text.view().size(), base::LogText::kCapacity);
    EXPECT_EQ(text.view().substr(text.view().size() - 4), "a...");

    base::LogText exact;
    // Text of exactly kCapacity characters fills the buffer without being marked as truncated.
    exact << std::string(base::LogText::kCapacity, 'b');
    EXPECT_FALSE(exact.truncated());
    EXPECT_EQ(exact.view(), std::string(base::LogText::kCapacity, 'b'));
}

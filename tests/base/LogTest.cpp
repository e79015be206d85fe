#include "base/log.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace demo
{
struct Widget
{
    int run(int value)
    {
        LOG_LINE("Value " << value << " and " << 3.5f);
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
            testsupport::LogCapture second;
            LOG_LINE("inner");
            EXPECT_EQ(second.lines().size(), 1u);
        }
        LOG_LINE("outer");
        ASSERT_EQ(first.lines().size(), 1u);
        EXPECT_EQ(first.message(0), "outer");
    }
}

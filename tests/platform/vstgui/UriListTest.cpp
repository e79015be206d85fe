// The file lists other programs drop: which entries become local paths, and how.

#include "platform/vstgui/platform/UriList.h"

#include <gtest/gtest.h>

using VSTGUI::platform::localPathsFromUriList;

TEST(UriList, LocalFileUrisBecomePathsInTheirOrder)
{
    const struct
    {
        const char* list;
        std::vector<std::string> paths;
    } cases[] = {
        {"file:///home/ana/a.syx\r\nfile:///home/ana/b.mid\r\n", {"/home/ana/a.syx", "/home/ana/b.mid"}},
        {"file:///tmp/Pad%20Bank%2301.syx", {"/tmp/Pad Bank#01.syx"}},
        {"file://localhost/tmp/x.syx\n", {"/tmp/x.syx"}},
        {"FILE:///tmp/upper.syx", {"/tmp/upper.syx"}},
        {"file:/tmp/short-form.syx", {"/tmp/short-form.syx"}},
        {"# a comment\r\n\r\nfile:///tmp/after-comment.syx\r\n", {"/tmp/after-comment.syx"}},
        {"file:///tmp/%C3%A9t%C3%A9.syx", {"/tmp/\xC3\xA9t\xC3\xA9.syx"}},
        // Other hosts, other schemes and broken escapes are left out, the rest stays.
        {"file://studio-pc/share/a.syx\r\nfile:///tmp/kept.syx", {"/tmp/kept.syx"}},
        {"https://example.org/a.syx\r\nsmb://nas/a.syx", {}},
        {"file:///tmp/bad%2.syx\r\nfile:///tmp/bad%zz.syx\r\nfile:///tmp/nul%00.syx", {}},
        {"file://localhostile/a.syx", {}},
        {"", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(localPathsFromUriList(c.list), c.paths);
    }
}

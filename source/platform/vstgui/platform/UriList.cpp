/*
 * Turns a text/uri-list into local file paths. localPathsFromUriList splits the text into lines,
 * trims trailing CR and spaces, drops blank and "#" lines, and hands each remaining line to
 * localPath. localPath accepts only file URIs whose host is empty or localhost, cuts any query or
 * fragment, then undoes the percent escapes with unescape. A line that fails any step is logged
 * and left out, so the result keeps the list's order without the rejected lines.
 */
#include "platform/vstgui/platform/UriList.h"

#include "base/HexDigit.h"
#include "base/log.h"

#include <optional>

namespace VSTGUI::platform
{
namespace
{
// Undoes the %XX escapes; nothing for a broken escape or an escaped NUL.
std::optional<std::string> unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            out += text[i];
            continue;
        }
        // An escape needs two more characters: in "a%2" at i = 1, i + 2 = 3 is not below the size
        // 3, so the whole URI is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = base::hexDigitValue(text[i + 1]);
        const int low = base::hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        // "%20" gives 2 * 16 + 0 = 32, a space; i += 2 and the loop's own step then move past both
        // digits.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        // Only text is lowered, so prefix must be written in lower case.
        if (c != prefix[i])
            return false;
    }
    return true;
}

std::optional<std::string> localPath(std::string_view uri)
{
    if (!startsWithNoCase(uri, "file:"))
        return std::nullopt;
    std::string_view rest = uri.substr(5);
    if (rest.starts_with("//"))
    {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost")))
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/'))
        return std::nullopt;
    // A query or fragment has no place in a file name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    return unescape(rest);
}
} // namespace

std::vector<std::string> localPathsFromUriList(std::string_view list)
{
    std::vector<std::string> paths;
    while (!list.empty())
    {
        const size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (std::optional<std::string> path = localPath(line))
            paths.push_back(std::move(*path));
        else
            LOG_LINE("Not a local file: " << std::string(line));
    }
    return paths;
}

} // namespace VSTGUI::platform

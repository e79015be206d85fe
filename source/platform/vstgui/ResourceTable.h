#pragma once
// The files a module carries for its editor (the UI description and its PNG bitmaps), each found
// by its file name. The module builds one constant table of them; the toolkit only reads it.

#include <cstddef>
#include <span>
#include <string_view>

namespace VSTGUI
{

struct EmbeddedResource
{
    const char* name; // file name, for example "gui_generated.xml" or "background.png"
    const unsigned char* data;
    std::size_t size;
};

using ResourceTable = std::span<const EmbeddedResource>;

// The bytes of the resource called name, or an empty span when the table has none.
inline std::span<const unsigned char> findResource(ResourceTable table, std::string_view name)
{
    for (const EmbeddedResource& entry : table)
    {
        if (entry.name != nullptr && name == entry.name)
            return {entry.data, entry.size};
    }
    return {};
}

} // namespace VSTGUI

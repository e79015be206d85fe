// Draws the editor's bitmaps and writes its UI description into one folder:
//   orvo-gui-generator <folder> [<table source>]
// With a table source it also writes the C++ file that embeds every written file by name.
//   orvo-gui-generator --icons <folder>
// draws the program's desktop icon at every size instead (orvo-<size>.png), which stays out of
// the module.

#include "AppIcon.h"
#include "Bitmaps.h"
#include "Description.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Opens the file in binary mode so the text is written byte for byte without newline translation.
// The result is the stream's state after the write, so it is false when the file could not be
// opened or written.
bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// One .incbin per file; the table names each by its file name.
std::string resourceTable(const std::string& folder, const std::vector<std::string>& files)
{
    // Builds a C++ source that embeds each named file from folder. Symbols are formed from the
    // file's index, not its name: the first file becomes orvo_gui_file_0, the second
    // orvo_gui_file_1, and so on.
    std::string source = "// Written by orvo-gui-generator: the editor's embedded files.\n"
                         "#include \"GuiResources.h\"\n\n"
                         "#include <array>\n\n"
                         "namespace\n{\n\n";
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const std::string symbol = "orvo_gui_file_" + std::to_string(i);
        // The assembly places the file's bytes in .rodata at 16-byte alignment. It ends them with
        // the _end label and one zero byte, which lies past _end and so is not counted. It then
        // stores an 8-byte _size equal to _end minus the start. Both symbols are global but
        // hidden.
        source += "__asm__(\".section .rodata\\n.balign 16\\n.globl " + symbol + "\\n.hidden " + symbol +
                  "\\n" + symbol + ":\\n.incbin \\\"" + folder + "/" + files[i] + "\\\"\\n" + symbol +
                  "_end:\\n.byte 0\\n.balign 8\\n.globl " + symbol + "_size\\n.hidden " + symbol +
                  "_size\\n" + symbol + "_size:\\n.quad " + symbol + "_end - " + symbol +
                  "\\n.previous\\n\");\n";
        // C declarations of the two assembler labels, unmangled through extern "C", so the table
        // below can refer to them.
        source += "extern \"C\" const unsigned char " + symbol + "[];\n";
        source += "extern \"C\" const unsigned long long " + symbol + "_size;\n";
    }
    // The array length is the file count, so the table holds one entry per file, in the order of
    // files.
    source += "\n} // namespace\n\nVSTGUI::ResourceTable orvoGuiResources()\n{\n"
              "    static const std::array<VSTGUI::EmbeddedResource, " +
              std::to_string(files.size()) + "> table = {{\n";
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const std::string symbol = "orvo_gui_file_" + std::to_string(i);
        // Each entry pairs the file name with its data pointer and its size converted to
        // std::size_t.
        source += "        {\"" + files[i] + "\", " + symbol + ", static_cast<std::size_t>(" + symbol +
                  "_size)},\n";
    }
    source += "    }};\n    return table;\n}\n";
    return source;
}

} // namespace

int main(int argc, char** argv)
{
    // Both modes need argv[1]. Usage errors exit with 2 and write failures with 1.
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: orvo-gui-generator <folder> [<table source>]\n");
        return 2;
    }
    if (std::string(argv[1]) == "--icons")
    {
        if (argc < 3)
        {
            std::fprintf(stderr, "usage: orvo-gui-generator --icons <folder>\n");
            return 2;
        }
        // Paints one square image per size and stops at the first PNG that cannot be written.
        for (const int size : orvo::gui::kAppIconSizes)
        {
            orvo::gui::Image image(size, size);
            orvo::gui::paintAppIcon(image);
            const std::string path = std::string(argv[2]) + "/orvo-" + std::to_string(size) + ".png";
            if (!image.writePng(path))
            {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
        return 0;
    }
    const std::string folder = argv[1];
    std::vector<std::string> files;
    // Each spec paints into a fresh image of its own size. A file joins the list only after it was
    // written, and the first failure exits before the XML or the table is written.
    for (const orvo::gui::BitmapSpec& spec : orvo::gui::bitmapSpecs())
    {
        orvo::gui::Image image(spec.width, spec.height);
        spec.paint(image);
        const std::string file = spec.name + ".png";
        if (!image.writePng(folder + "/" + file))
        {
            std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), file.c_str());
            return 1;
        }
        files.push_back(file);
    }
    // The description comes last, so its index in the table follows every bitmap.
    files.push_back("gui_generated.xml");
    if (!writeText(folder + "/gui_generated.xml", orvo::gui::describeEditor()))
    {
        std::fprintf(stderr, "cannot write %s/gui_generated.xml\n", folder.c_str());
        return 1;
    }
    // The table is written only when a second argument is given, and only after every other file
    // was written.
    if (argc > 2 && !writeText(argv[2], resourceTable(folder, files)))
    {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

#pragma once
// The real editor on a real core, its frame opened offscreen so that clicks, keys and dialogs run
// as in a host: the stand-ins of the editor's own fixture feed edits and reported values back
// into the core as the VST adapter does. A stand-in dialog program answers the file dialogs and message boxes
// from a script of answers and records what it was asked.

#include "ZuEditorFixture.h"
#include "platform/vstgui/vstgui.h"
#include "zueditor/ZuEditor.h"
#include "zulib/patch/Parameters.h"
#include "zulib/patch/Single.h"
#include "zulib/plugin/Plugin.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace editortest
{

namespace fs = std::filesystem;

struct OpenEditor
{
    zueditortest::CoreHost coreHost;
    zueditortest::Glue glue;
    zulib::Plugin plugin{coreHost};
    std::unique_ptr<ZuEditor> editor;

    explicit OpenEditor(const EditorRect& rect = {0, 0, 2560, 1440})
    {
        coreHost.plugin = &plugin;
        glue.plugin = &plugin;
        editor = std::make_unique<ZuEditor>(&plugin, nullptr, &glue, &glue, rect);
        frame()->open(nullptr, VSTGUI::PlatformType::kOffscreen);
    }

    VSTGUI::CFrame* frame() const { return editor->getFrame(); }
    template <class T> T* view(const std::string& name) const { return editor->initView<T>(name); }

    // The view's centre in window pixels.
    static VSTGUI::CPoint centreOf(const VSTGUI::CView* view)
    {
        const VSTGUI::CRect& size = view->getViewSize();
        VSTGUI::CPoint centre(size.left + size.getWidth() / 2, size.top + size.getHeight() / 2);
        return view->getGlobalTransform().transform(centre);
    }
    void click(const VSTGUI::CView* view, uint32_t buttons = VSTGUI::kLButton) const
    {
        const VSTGUI::CPoint at = centreOf(view);
        frame()->onPlatformMouseDown(at, buttons);
        frame()->onPlatformMouseUp(at, 0);
        frame()->idle();
    }
    void click(const std::string& name) const { click(view<VSTGUI::CView>(name)); }
    // Clicks the field and types text (an empty text clears the field).
    void type(const std::string& name, const std::string& text) const
    {
        click(name);
        VSTGUI::VstKeyCode selectAll{'a', 0, VSTGUI::MODIFIER_CONTROL};
        frame()->onPlatformKeyDown(selectAll);
        VSTGUI::VstKeyCode erase{0, VSTGUI::VKEY_BACK, 0};
        frame()->onPlatformKeyDown(erase);
        for (char c : text)
            frame()->onPlatformKeyDown(VSTGUI::VstKeyCode{c, 0, 0});
        frame()->idle();
    }
    // Idles until every dialog has closed (at most five seconds).
    bool idleUntilDialogsClosed() const
    {
        for (int i = 0; i < 1000; ++i)
        {
            frame()->idle();
            if (frame()->getPendingDialogCount() == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    uint32_t current() { return plugin.getCurrentSingleIndex(); }
    // The name of the bank's single at position as the browser shows it.
    std::string name(uint32_t position)
    {
        zulib::Single single;
        EXPECT_TRUE(plugin.getSingle(single, position));
        return zulib::shownName(single);
    }
};

// PATH holds only a stand-in "zenity" (and the shell tools it uses) while the object lives. Each
// run takes the next line of the answers: "yes", "no", "ok", "cancel" or "file <path>", and
// appends its arguments, one per line after a "--" line, to the call log.
class ScriptedDialogs
{
public:
    explicit ScriptedDialogs(const std::vector<std::string>& answers = {})
        : m_directory(fs::temp_directory_path() / ("orvo-editor-dialogs-" + std::to_string(::getpid()))),
          m_oldPath(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "")
    {
        fs::create_directories(m_directory / "bin");
        const fs::path program = m_directory / "bin" / "zenity";
        std::ofstream(program)
            << "#!/bin/sh\n"
            << "dir='" << m_directory.string() << "'\n"
            << "echo -- >> \"$dir/calls\"\n"
            << "for a in \"$@\"; do printf '%s' \"$a\" | tr '\\n' '\\r' >> \"$dir/calls\"; "
               "echo >> \"$dir/calls\"; done\n"
            << "answer=$(head -n 1 \"$dir/answers\")\n"
            << "sed -i 1d \"$dir/answers\"\n"
            << "case \"$answer\" in\n"
            << "yes|ok) exit 0 ;;\n"
            << "file\\ *) printf '%s\\n' \"${answer#file }\"; exit 0 ;;\n"
            << "esac\n"
            << "exit 1\n";
        fs::permissions(program, fs::perms::owner_all);
        std::ofstream(m_directory / "calls");
        setAnswers(answers);
        setenv("PATH", ((m_directory / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
        // The real zenity in /usr/bin stays hidden behind the stand-in.
    }
    ~ScriptedDialogs()
    {
        setenv("PATH", m_oldPath.c_str(), 1);
        fs::remove_all(m_directory);
    }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void setAnswers(const std::vector<std::string>& answers)
    {
        std::ofstream out(m_directory / "answers");
        for (const std::string& answer : answers)
            out << answer << "\n";
    }
    // The arguments of every run so far, one list per run.
    std::vector<std::vector<std::string>> calls() const
    {
        std::vector<std::vector<std::string>> runs;
        std::ifstream in(m_directory / "calls");
        for (std::string line; std::getline(in, line);)
        {
            if (line == "--")
                runs.emplace_back();
            else if (!runs.empty())
            {
                std::replace(line.begin(), line.end(), '\r', '\n'); // newlines were kept as \r
                runs.back().push_back(line);
            }
        }
        return runs;
    }
    // The "--text=" argument of every message box, in order.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& run : calls())
        {
            for (const std::string& argument : run)
            {
                if (argument.rfind("--text=", 0) == 0)
                    texts.push_back(argument.substr(7));
            }
        }
        return texts;
    }
    const fs::path& directory() const { return m_directory; }

private:
    fs::path m_directory;
    std::string m_oldPath;
};

// PATH without any dialog program while the object lives.
class NoDialogProgram
{
public:
    NoDialogProgram() : m_oldPath(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "")
    {
        setenv("PATH", "/nonexistent", 1);
    }
    ~NoDialogProgram() { setenv("PATH", m_oldPath.c_str(), 1); }
    NoDialogProgram(const NoDialogProgram&) = delete;
    NoDialogProgram& operator=(const NoDialogProgram&) = delete;

private:
    std::string m_oldPath;
};

// The colour of a window pixel of the frame's back buffer after a redraw.
inline VSTGUI::CColor pixelAt(VSTGUI::CFrame* frame, int x, int y)
{
    frame->redrawDirty();
    cairo_surface_t* surface = frame->getBackBuffer();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint32_t argb = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    return VSTGUI::CColor(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                          static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24));
}

// The parameter with the given identifier (a failure, and 0, when there is none).
inline uint32_t parameterIdOf(const char* name)
{
    for (uint32_t id = 0; id < zulib::kParameterCount; ++id)
    {
        if (std::strcmp(zulib::parameterIds[id], name) == 0)
            return id;
    }
    ADD_FAILURE() << "no parameter " << name;
    return 0;
}

} // namespace editortest

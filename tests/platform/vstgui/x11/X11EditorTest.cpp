// The editor binding in a real X11 window on a virtual display (run under xvfb-run): a small test
// host makes a top-level window, opens a frame inside it through AEffGUIEditor, pumps idle at
// host-like rates and drives it with real (XTEST) and synthetic input from xdotool: clicks,
// drags, typing, a menu pick, a resize through the host's size request, close and reopen, and
// files dragged in by an XDND source of our own. What
// the screen shows is compared with the frame's back buffer and with an offscreen rendering.

#include "../BuildingEditor.h"
#include "../ToolkitFixture.h"
#include "X11HostWindow.h"
#include "XdndSource.h"
#include "platform/vst24/AudioEffectX.h"
#include "platform/vstgui/editor/AEffGUIEditor.h"
#include "platform/vstgui/posix/ChildProcess.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace VSTGUI;
using namespace toolkittest;

namespace
{
// --- The host side ---------------------------------------------------------------------------
struct HostLog
{
    std::vector<std::string> requests;
    bool allowSizeWindow = true;
    bool sizeWindowAnswer = true;
};
HostLog g_host;

intptr_t VST24_CALLBACK hostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                     float)
{
    using vst24::HostRequest;
    switch (static_cast<HostRequest>(opcode))
    {
    case HostRequest::Version:
        return 2400;
    case HostRequest::CanDo:
        return g_host.allowSizeWindow && std::string(static_cast<const char*>(ptr)) == "sizeWindow" ? 1 : 0;
    case HostRequest::SizeWindow:
        g_host.requests.push_back("sizeWindow " + std::to_string(index) + "x" + std::to_string(value));
        return g_host.sizeWindowAnswer ? 1 : 0;
    case HostRequest::BeginEdit:
        g_host.requests.push_back("beginEdit " + std::to_string(index));
        return 1;
    case HostRequest::EndEdit:
        g_host.requests.push_back("endEdit " + std::to_string(index));
        return 1;
    default:
        return 0;
    }
}

// The views of the test editor, built the same way for the window and for the offscreen copy.
struct TestViews
{
    CAnimKnob* knob = nullptr;
    CKickButton* button = nullptr;
    CTextEdit* edit = nullptr;
    COptionMenu* menu = nullptr;
};

void buildTree(CFrame* frame, IControlListener* listener, TestViews& views)
{
    auto* panel = new CViewContainer({0, 0, 1200, 800});
    panel->setBackgroundColor({40, 44, 52, 255});
    const auto strip = makeStripPng(100, 100, 11);
    CBitmap* knobStrip = CBitmap::createFromPng(strip);
    views.knob = new CAnimKnob({100, 100, 200, 200}, listener, 1, 11, 100, knobStrip);
    knobStrip->forget();
    const auto buttonPng = makeStripPng(160, 60, 2);
    CBitmap* buttonStrip = CBitmap::createFromPng(buttonPng);
    views.button = new CKickButton({300, 100, 460, 160}, listener, 2, 60, buttonStrip);
    buttonStrip->forget();
    views.edit = new CTextEdit({100, 300, 700, 360}, listener, -1, "Soft Pad");
    views.edit->setFont(owned(new CFontDesc("DejaVu Sans", 30)).get());
    views.edit->setBackColor({230, 230, 230, 255});
    views.edit->setFontColor(kBlackCColor);
    views.menu = new COptionMenu({100, 450, 500, 510}, listener, 3);
    for (const char* title : {"Poly 1", "Poly 2", "Solo"})
        views.menu->addEntry(title);
    views.menu->setFontColor(kWhiteCColor);
    panel->addView(views.knob);
    panel->addView(views.button);
    panel->addView(views.edit);
    panel->addView(views.menu);
    frame->addView(panel);
}

struct Recorder : IControlListener
{
    std::vector<std::string> changes;
    void valueChanged(CControl* control) override
    {
        if (auto* edit = dynamic_cast<CTextEdit*>(control))
            changes.push_back("text " + edit->getText());
        else
            changes.push_back("tag " + std::to_string(control->getTag()) + " " +
                              std::to_string(control->getValue()));
    }
};

struct TestEditor : BuildingEditor
{
    Recorder recorder;
    TestViews views;

    explicit TestEditor(AudioEffect* effect)
        : BuildingEditor(effect, PlatformType::kX11EmbedWindowID, {0, 0, 1200, 800})
    {
        build = [this](CFrame* frame)
        {
            setKnobMode(kLinearMode); // as the plug-in's editor does
            buildTree(frame, &recorder, views);
            CGraphicsTransform scale;
            scale.scale(0.5, 0.5);
            frame->setTransform(scale);
            frame->setSize(600, 400);
        };
    }
};

class TestEffect : public AudioEffectX
{
public:
    TestEffect() : AudioEffectX(hostCallback, 1, 4)
    {
        editor = new TestEditor(this);
        setEditor(editor);
    }
    TestEditor* editor;
};

// --- X11 and xdotool -------------------------------------------------------------------------
using testsupport::HostWindow;

// Runs xdotool while the editor is idled at the given rate, as a host keeps calling idle.
void xdotool(TestEffect& effect, std::vector<std::string> arguments, int rateHz = 50)
{
    arguments.insert(arguments.begin(), "xdotool");
    auto process = platform::ChildProcess::start(arguments);
    ASSERT_NE(process, nullptr);
    const auto period = std::chrono::milliseconds(1000 / rateHz);
    while (!process->poll())
    {
        effect.editor->idle();
        std::this_thread::sleep_for(period);
    }
    EXPECT_EQ(process->exitCode(), 0) << arguments[1];
    // More idle calls for 300 ms: the events may reach our connection just after xdotool ended.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until)
    {
        effect.editor->idle();
        std::this_thread::sleep_for(period);
    }
}

std::string num(double value)
{
    return std::to_string(static_cast<int>(value));
}

class X11Editor : public ::testing::Test
{
protected:
    // An X server resets when its last client leaves, refusing connections meanwhile; one
    // connection kept for the whole run keeps the server up between tests.
    static void SetUpTestSuite()
    {
        if (std::getenv("DISPLAY") != nullptr)
            s_keepAlive = xcb_connect(nullptr, nullptr);
    }
    static void TearDownTestSuite()
    {
        if (s_keepAlive != nullptr)
            xcb_disconnect(s_keepAlive);
        s_keepAlive = nullptr;
    }
    static inline xcb_connection_t* s_keepAlive = nullptr;

    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display: run under xvfb-run";
        ASSERT_NE(host.window, 0u) << "X connection error " << xcb_connection_has_error(host.connection);
        g_host = {};
        ERect* rect = nullptr;
        ASSERT_TRUE(effect.editor->getRect(&rect));
        ASSERT_TRUE(effect.editor->open(host.handle()));
        effect.editor->idle();
    }
    void TearDown() override { effect.editor->close(); }

    CRect childGeometry(const CRect& expected)
    {
        return host.childGeometryWhen(expected,
                                      [&]
                                      {
                                          effect.editor->idle();
                                          std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                      });
    }

    // Idles until done() holds, for at most a second: requests of the editor's own connection
    // reach the server independently of the test host's queries.
    template <class Done> bool eventually(Done done)
    {
        for (int i = 0; i < 100 && !done(); ++i)
        {
            effect.editor->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    xcb_window_t child() const { return host.firstChild(); }

    HostWindow host;
    TestEffect effect;
};
} // namespace

TEST_F(X11Editor, OpensAsChildOfTheHostWindowAndShowsTheBackBuffer)
{
    ASSERT_EQ(host.children().size(), 1u);
    EXPECT_EQ(childGeometry(CRect(0, 0, 600, 400)), CRect(0, 0, 600, 400));
    ERect* rect = nullptr;
    effect.editor->getRect(&rect);
    EXPECT_EQ(rect->right, 600);
    EXPECT_EQ(rect->bottom, 400);

    // The screen shows exactly the back buffer, and the back buffer what an offscreen frame draws.
    CFrame* frame = effect.editor->getFrame();
    frame->invalid();
    effect.editor->idle();
    std::vector<uint32_t> screen;
    eventually(
        [&]
        {
            screen = host.grab(child(), 600, 400);
            return !screen.empty() &&
                   screen[600 * 125 + 75] == (pixelAt(frame->getBackBuffer(), 75, 125) & 0xFFFFFF);
        });
    ASSERT_EQ(screen.size(), 600u * 400u);
    OffscreenFrame offscreen({0, 0, 1200, 800});
    TestViews views;
    Recorder recorder;
    buildTree(offscreen.frame, &recorder, views);
    offscreen.frame->setZoom(0.5);
    offscreen.frame->idle();
    int differentScreen = 0;
    int differentOffscreen = 0;
    for (int y = 0; y < 400; ++y)
    {
        for (int x = 0; x < 600; ++x)
        {
            const uint32_t back = pixelAt(frame->getBackBuffer(), x, y) & 0xFFFFFF;
            differentScreen += screen[size_t(y * 600 + x)] != back;
            differentOffscreen += (pixelAt(offscreen.frame->getBackBuffer(), x, y) & 0xFFFFFF) != back;
        }
    }
    EXPECT_EQ(differentScreen, 0);
    EXPECT_EQ(differentOffscreen, 0);
}

TEST_F(X11Editor, RealClicksDragsAndMenuPicksReachTheControlsAtHostRates)
{
    TestViews& v = effect.editor->views;
    g_host.requests.clear();
    // Button at design (300..460, 100..160) → window (150..230, 50..80).
    xdotool(effect, {"mousemove", "190", "65", "click", "1"}, 15);
    EXPECT_EQ(effect.editor->recorder.changes,
              (std::vector<std::string>{"tag 2 1.000000", "tag 2 0.000000"}));
    // Knob at window (50..100, 50..100): drag up 50 screen pixels = a quarter of the range.
    v.knob->setValue(0.5f);
    effect.editor->recorder.changes.clear();
    xdotool(effect, {"mousemove", "75", "75", "mousedown", "1", "mousemove", "75", "50", "mouseup", "1"}, 50);
    EXPECT_NEAR(v.knob->getValue(), 0.625f, 0.01f);
    EXPECT_FALSE(effect.editor->recorder.changes.empty());
    // Host heard the edit gestures of both controls.
    EXPECT_EQ(g_host.requests,
              (std::vector<std::string>{"beginEdit 2", "endEdit 2", "beginEdit 1", "endEdit 1"}));

    // Menu at window (50..250, 225..255); the popup opens below it with rows of 22 pixels.
    xdotool(effect, {"mousemove", "150", "240", "click", "1"});
    ASSERT_TRUE(effect.editor->getFrame()->isMenuPopupOpen());
    const CRect popup = effect.editor->getFrame()->getMenuPopupBounds();
    const double row2 = popup.top + 4 + 4 + 2.5 * 22;
    xdotool(effect, {"mousemove", num(popup.left + 40), num(row2), "click", "1"});
    EXPECT_FALSE(effect.editor->getFrame()->isMenuPopupOpen());
    EXPECT_EQ(v.menu->getCurrentIndex(), 2);
}

TEST_F(X11Editor, TypingGoesToTheFieldOnlyWhileItEdits)
{
    TestViews& v = effect.editor->views;
    // Field at window (50..350, 150..180).
    xdotool(effect, {"mousemove", "200", "165", "click", "1"});
    ASSERT_TRUE(v.edit->isEditing());
    xdotool(effect, {"type", "--delay", "20", "Bells"});
    EXPECT_EQ(v.edit->getText(), "Bells");
    // Synthetic events sent to our window, as some hosts forward keys.
    xdotool(effect, {"type", "--window", std::to_string(child()), "--delay", "20", "!2"});
    EXPECT_EQ(v.edit->getText(), "Bells!2");
    xdotool(effect, {"key", "BackSpace", "Return"});
    EXPECT_FALSE(v.edit->isEditing());
    EXPECT_EQ(effect.editor->recorder.changes.back(), "text Bells!");
    // Host keys through effEditKeyDown reach the frame only as the host's business now.
    ::VstKeyCode key{'x', 0, 0};
    EXPECT_FALSE(effect.editor->onKeyDown(key));
}

TEST_F(X11Editor, ResizeAsksTheHostAndARefusalKeepsTheSize)
{
    CFrame* frame = effect.editor->getFrame();
    g_host.requests.clear();
    ASSERT_TRUE(frame->setZoom(0.25));
    effect.editor->idle();
    EXPECT_EQ(g_host.requests, std::vector<std::string>{"sizeWindow 300x200"});
    EXPECT_EQ(childGeometry(CRect(0, 0, 300, 200)), CRect(0, 0, 300, 200));
    g_host.sizeWindowAnswer = false;
    EXPECT_FALSE(frame->setZoom(1.0));
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 300, 200));
    EXPECT_DOUBLE_EQ(frame->getZoom(), 0.25);
    g_host.allowSizeWindow = false; // a host that cannot resize: our window still follows
    EXPECT_TRUE(frame->setZoom(0.5));
    effect.editor->idle();
    EXPECT_EQ(childGeometry(CRect(0, 0, 600, 400)), CRect(0, 0, 600, 400));
}

TEST_F(X11Editor, CloseReopenAndAParentThatVanished)
{
    effect.editor->close();
    effect.editor->idle(); // idle after close does nothing
    EXPECT_TRUE(eventually([&] { return host.children().empty(); }));
    ASSERT_TRUE(effect.editor->open(host.handle()));
    ASSERT_TRUE(effect.editor->open(host.handle())); // twice without close
    effect.editor->idle();
    EXPECT_TRUE(eventually([&] { return host.children().size() == 1; })) << "the replaced window is gone";
    host.destroy();
    effect.editor->idle();
    effect.editor->close(); // the parent is gone: closing still works
    EXPECT_FALSE(effect.editor->open(reinterpret_cast<void*>(uintptr_t{0x7ffffff})));
    EXPECT_EQ(effect.editor->getFrame(), nullptr);
}

namespace
{
// Takes files over the knob only (window pixels 50..100), and notes what it was told.
struct DropRecorder : IFileDropTarget
{
    std::vector<std::string> events;
    std::vector<std::string> dropped;
    bool onFileDragOver(CPoint where) override
    {
        events.push_back("over " + num(where.x) + "," + num(where.y));
        return where.x >= 50 && where.x < 100 && where.y >= 50 && where.y < 100;
    }
    void onFileDragLeave() override { events.push_back("leave"); }
    bool onFileDrop(CPoint where, const std::vector<std::string>& paths) override
    {
        events.push_back("drop " + num(where.x) + "," + num(where.y));
        dropped = paths;
        return true;
    }
};
} // namespace

TEST_F(X11Editor, FilesDraggedInByAnXdndSourceReachTheDropTarget)
{
    DropRecorder recorder;
    CFrame* frame = effect.editor->getFrame();
    frame->setFileDropTarget(&recorder);
    testsupport::XdndSource source([&] { effect.editor->idle(); });
    ASSERT_TRUE(source.connected());
    const xcb_window_t target = child();
    EXPECT_EQ(source.awareVersion(target), 5u);

    // Hovering: taken over the knob only, answered with the copy action; leaving tells the target.
    source.enter(target, {"text/uri-list", "text/plain"});
    EXPECT_EQ(source.position(10, 10), std::optional<bool>(false));
    EXPECT_EQ(source.position(75, 60), std::optional<bool>(true));
    EXPECT_EQ(source.lastAction(), source.atom("XdndActionCopy"));
    source.leave();
    EXPECT_TRUE(eventually([&] { return !recorder.events.empty() && recorder.events.back() == "leave"; }));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"over 10,10", "over 75,60", "leave"}));

    // A drop of two files (the types in XdndTypeList) hands over the local paths in order.
    recorder.events.clear();
    source.enter(target, {"x-special/gnome-copied-files", "UTF8_STRING", "text/plain", "text/uri-list"});
    EXPECT_EQ(source.position(80, 90), std::optional<bool>(true));
    EXPECT_EQ(source.drop("file:///tmp/Pad%20Bank.syx\r\nhttp://example.org/x.syx\r\nfile:///tmp/b.mid\r\n"),
              std::optional<bool>(true));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"over 80,90", "leave", "drop 80,90"}));
    EXPECT_EQ(recorder.dropped, (std::vector<std::string>{"/tmp/Pad Bank.syx", "/tmp/b.mid"}));

    // A drag without a file list is never offered to the target, and a drop of it is refused
    // without asking the source for its data.
    recorder.events.clear();
    const int requests = source.selectionRequests();
    source.enter(target, {"text/plain"});
    EXPECT_EQ(source.position(75, 75), std::optional<bool>(false));
    EXPECT_EQ(source.drop("file:///tmp/a.syx"), std::optional<bool>(false));
    EXPECT_EQ(source.selectionRequests(), requests);
    EXPECT_TRUE(recorder.dropped.size() == 2u);
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "drop 75,75"), 0);

    // A drop whose list holds no local file is refused.
    recorder.dropped.clear();
    source.enter(target, {"text/uri-list"});
    EXPECT_EQ(source.position(60, 60), std::optional<bool>(true));
    EXPECT_EQ(source.drop("https://example.org/a.syx\r\n"), std::optional<bool>(false));
    EXPECT_TRUE(recorder.dropped.empty());
    frame->setFileDropTarget(nullptr);
}

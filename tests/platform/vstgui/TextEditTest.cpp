// Text fields: focus by click, typing and the editing keys, Enter commits, Escape reverts, a
// click elsewhere commits, and immediate reporting of every keystroke.

#include "ToolkitFixture.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace toolkittest;

namespace
{
// The field starts as "Soft Pad" with tag -1. Each valueChanged adds the field's text at that
// moment to `texts`, which records both what was reported and how often.
struct EditFixture
{
    OffscreenFrame window{{0, 0, 600, 200}};
    RecordingListener listener;
    CTextEdit* edit = new CTextEdit({10, 10, 310, 50}, &listener, -1, "Soft Pad");
    std::vector<std::string> texts;

    EditFixture()
    {
        listener.onChange = [this](CControl*) { texts.push_back(edit->getText()); };
        window.frame->addView(edit);
    }
};
} // namespace

TEST(TextEdit, ClickFocusesAndSelectsAllSoTypingReplaces)
{
    EditFixture f;
    // The field has no focus yet, so the frame does not pass the key to it.
    f.window.key(VKEY_BACK);
    EXPECT_EQ(f.edit->getText(), "Soft Pad") << "keys do nothing without focus";
    // The click focuses the field and selects all of its text, so the typing below replaces "Soft
    // Pad".
    f.window.click(100, 30);
    EXPECT_EQ(f.window.frame->getFocusView(), f.edit);
    EXPECT_TRUE(f.edit->isEditing());
    f.window.type("Bells");
    EXPECT_EQ(f.edit->getText(), "Bells");
    EXPECT_TRUE(f.texts.empty()) << "without immediate change nothing is reported before the commit";
    f.window.key(VKEY_RETURN);
    EXPECT_FALSE(f.edit->isEditing());
    EXPECT_EQ(f.window.frame->getFocusView(), nullptr);
    EXPECT_EQ(f.texts, std::vector<std::string>{"Bells"});
}

// Each row gives one key press and the text and caret expected after it. The caret counts bytes:
// character 0xE9 is stored as the two UTF-8 bytes C3 A9, so the caret moves from 2 to 4, and one
// Backspace removes both bytes. Command+A selects all and puts the caret at the end (7), so 'Z'
// then replaces everything. Left at 0, Right at the end and Delete at the end all change nothing.
TEST(TextEdit, EditingKeysMoveAndDeleteByCharacter)
{
    EditFixture f;
    f.window.click(100, 30);
    const struct
    {
        // A value of 0 marks a plain character key whose text comes from `character`.
        uint8_t virt;
        int32_t character;
        uint8_t modifier;
        const char* text;
        size_t caret;
    } steps[] = {
        {VKEY_END, 0, 0, "Soft Pad", 8},
        {VKEY_BACK, 0, 0, "Soft Pa", 7},
        {VKEY_HOME, 0, 0, "Soft Pa", 0},
        {VKEY_DELETE, 0, 0, "oft Pa", 0},
        {VKEY_RIGHT, 0, 0, "oft Pa", 1},
        {0, 'x', 0, "oxft Pa", 2},
        {VKEY_LEFT, 0, 0, "oxft Pa", 1},
        {VKEY_LEFT, 0, 0, "oxft Pa", 0},
        {VKEY_LEFT, 0, 0, "oxft Pa", 0},
        {0, 'a', MODIFIER_COMMAND, "oxft Pa", 7},
        {0, 'Z', 0, "Z", 1},
        {VKEY_SPACE, ' ', 0, "Z ", 2},
        {0, 0xE9, 0, "Z \xC3\xA9", 4},
        {VKEY_BACK, 0, 0, "Z ", 2},
        {VKEY_RIGHT, 0, 0, "Z ", 2},
        {VKEY_DELETE, 0, 0, "Z ", 2},
    };
    for (const auto& step : steps)
    {
        f.window.key(step.virt, step.character, step.modifier);
        EXPECT_EQ(f.edit->getText(), step.text) << int(step.virt) << " " << step.character;
        EXPECT_EQ(f.edit->getCaretPosition(), step.caret) << int(step.virt) << " " << step.character;
    }
}

TEST(TextEdit, EscapeRestoresTheTextFromTheStartOfEditing)
{
    EditFixture f;
    // With immediate change on, every keystroke is reported, and so is the restore on Escape.
    f.edit->setImmediateTextChange(true);
    f.window.click(100, 30);
    f.window.type("Bra");
    f.window.key(VKEY_ESCAPE);
    EXPECT_EQ(f.edit->getText(), "Soft Pad");
    EXPECT_FALSE(f.edit->isEditing());
    EXPECT_EQ(f.texts, (std::vector<std::string>{"B", "Br", "Bra", "Soft Pad"}))
        << "every keystroke, then the restored text once";
}

TEST(TextEdit, AClickElsewhereCommitsAndGivesTheKeysBack)
{
    EditFixture f;
    f.window.click(100, 30);
    f.window.type("Lead");
    f.window.click(500, 150);
    EXPECT_FALSE(f.edit->isEditing());
    EXPECT_EQ(f.texts, std::vector<std::string>{"Lead"});
    // The fields are character, virtual key and modifier, in the same order the fixture's key()
    // uses.
    VstKeyCode key{'1', 0, 0};
    EXPECT_EQ(f.window.frame->onKeyDown(key), kKeyNotHandled) << "host shortcuts work again";
}

TEST(TextEdit, HidingOrRemovingTheFieldEndsEditing)
{
    EditFixture f;
    f.window.click(100, 30);
    f.window.type("X");
    // Hiding the focused field commits the typed "X" and clears the focus.
    f.edit->setVisible(false);
    EXPECT_EQ(f.window.frame->getFocusView(), nullptr);
    EXPECT_EQ(f.texts, std::vector<std::string>{"X"});
    f.edit->setVisible(true);
    // The second click refocuses the field, so the removal below has to end an editing session
    // that is running.
    f.window.click(100, 30);
    f.window.frame->removeView(f.edit);
    EXPECT_EQ(f.window.frame->getFocusView(), nullptr);
}

TEST(TextEdit, MaximumLengthRefusesLongerText)
{
    EditFixture f;
    f.edit->setMaxLength(3);
    f.window.click(100, 30);
    f.window.type("abcdef");
    // Each key past the third is refused, so typing stops at the limit rather than cutting the
    // text afterwards.
    EXPECT_EQ(f.edit->getText(), "abc");
}

#pragma once
// A key as the kit receives it: the character (0 for special keys), the virtual key code of the
// VST 2.4 interface and its modifier bits. The numbers are those hosts use in editKeyDown.

#include <cstdint>

namespace VSTGUI
{

struct VstKeyCode
{
    int32_t character = 0;
    uint8_t virt = 0;
    uint8_t modifier = 0;
};

enum VirtualKeyCode : uint8_t
{
    VKEY_BACK = 1,
    VKEY_TAB,
    VKEY_CLEAR,
    VKEY_RETURN,
    VKEY_PAUSE,
    VKEY_ESCAPE,
    VKEY_SPACE,
    VKEY_NEXT,
    VKEY_END,
    VKEY_HOME,
    VKEY_LEFT,
    VKEY_UP,
    VKEY_RIGHT,
    VKEY_DOWN,
    VKEY_PAGEUP,
    VKEY_PAGEDOWN,
    VKEY_SELECT,
    VKEY_PRINT,
    VKEY_ENTER,
    VKEY_SNAPSHOT,
    VKEY_INSERT,
    VKEY_DELETE,
};

enum ModifierKey : uint8_t
{
    MODIFIER_SHIFT = 1 << 0,
    MODIFIER_ALTERNATE = 1 << 1,
    MODIFIER_COMMAND = 1 << 2, // the Control key on Linux and Windows
    MODIFIER_CONTROL = 1 << 3,
};

// Key handlers answer with this when they did not use the key.
inline constexpr int32_t kKeyNotHandled = -1;

} // namespace VSTGUI

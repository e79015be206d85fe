#include "ComputerKeyboard.h"

namespace orvo
{
namespace
{
// X key codes are the kernel's evdev codes plus 8.
constexpr uint8_t x(int evdev)
{
    return static_cast<uint8_t>(evdev + 8);
}

struct KeyNote
{
    uint8_t keycode;
    int8_t offset; // semitones above the lower row's C
};

constexpr KeyNote kKeys[] = {
    // Lower row from C: Z S X D C V G B H N J M , L . ; /
    {x(44), 0},
    {x(31), 1},
    {x(45), 2},
    {x(32), 3},
    {x(46), 4},
    {x(47), 5},
    {x(34), 6},
    {x(48), 7},
    {x(35), 8},
    {x(49), 9},
    {x(36), 10},
    {x(50), 11},
    {x(51), 12},
    {x(38), 13},
    {x(52), 14},
    {x(39), 15},
    {x(53), 16},
    // Upper row, an octave higher: Q 2 W 3 E R 5 T 6 Y 7 U I 9 O 0 P [ = ]
    {x(16), 12},
    {x(3), 13},
    {x(17), 14},
    {x(4), 15},
    {x(18), 16},
    {x(19), 17},
    {x(6), 18},
    {x(20), 19},
    {x(7), 20},
    {x(21), 21},
    {x(8), 22},
    {x(22), 23},
    {x(23), 24},
    {x(10), 25},
    {x(24), 26},
    {x(11), 27},
    {x(25), 28},
    {x(26), 29},
    {x(13), 30},
    {x(27), 31},
};

constexpr uint8_t kOctaveDown = x(105); // left arrow
constexpr uint8_t kOctaveUp = x(106);   // right arrow
constexpr int kLowestBase = 0;
constexpr int kHighestBase = 108;

int offsetOf(uint8_t keycode)
{
    for (const KeyNote& key : kKeys)
        if (key.keycode == keycode)
            return key.offset;
    return -1;
}
} // namespace

bool ComputerKeyboard::keyDown(uint8_t keycode)
{
    if (keycode == kOctaveDown || keycode == kOctaveUp)
    {
        const int shifted = m_baseNote + (keycode == kOctaveUp ? 12 : -12);
        if (shifted >= kLowestBase && shifted <= kHighestBase)
            m_baseNote = shifted;
        return true;
    }
    const int offset = offsetOf(keycode);
    if (offset < 0)
        return false;
    if (m_sounding[keycode] != 0)
        return true;
    const int note = m_baseNote + offset;
    if (note > 127)
        return true;
    m_sounding[keycode] = static_cast<int16_t>(note + 1);
    m_sender(0x90, static_cast<uint8_t>(note), kVelocity);
    return true;
}

bool ComputerKeyboard::keyUp(uint8_t keycode)
{
    if (keycode == kOctaveDown || keycode == kOctaveUp)
        return true;
    if (offsetOf(keycode) < 0)
        return false;
    if (m_sounding[keycode] != 0)
    {
        m_sender(0x80, static_cast<uint8_t>(m_sounding[keycode] - 1), 0);
        m_sounding[keycode] = 0;
    }
    return true;
}

void ComputerKeyboard::releaseAll()
{
    for (size_t keycode = 0; keycode < m_sounding.size(); ++keycode)
        if (m_sounding[keycode] != 0)
        {
            m_sender(0x80, static_cast<uint8_t>(m_sounding[keycode] - 1), 0);
            m_sounding[keycode] = 0;
        }
}

} // namespace orvo

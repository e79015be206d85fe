#pragma once
// Playing notes on the computer keyboard: two rows of keys laid out like a piano's (the lower
// row Z S X D C V G B H N J M , L . ; / from C, the upper row Q 2 W 3 E R 5 T 6 Y 7 U I 9 O 0 P [
// = ] one octave higher), chosen by the keys' places, not their letters, so every layout plays
// the same way. The left and right arrow keys move both rows an octave down and up. Keys are X
// key codes (evdev code + 8), as the X server reports them.

#include <array>
#include <cstdint>
#include <functional>

namespace orvo
{

class ComputerKeyboard
{
public:
    // Receives each MIDI message the keys make (three bytes: status, note, velocity).
    using Sender = std::function<void(uint8_t status, uint8_t note, uint8_t velocity)>;
    explicit ComputerKeyboard(Sender sender) : m_sender(std::move(sender)) {}

    // True when the key belongs to the keyboard (a note or an octave key). A key already down
    // (the auto-repeat of a held key) plays nothing more.
    bool keyDown(uint8_t keycode);
    bool keyUp(uint8_t keycode);
    // Ends every sounding note (the window lost the keyboard: its key releases will not come).
    void releaseAll();

    // The note of the lower row's first key; C3 (48) at start.
    int baseNote() const { return m_baseNote; }

    static constexpr uint8_t kVelocity = 100;

private:
    Sender m_sender;
    int m_baseNote = 48;
    std::array<int16_t, 256> m_sounding{}; // per key code: note + 1 while down, 0 when up
};

} // namespace orvo

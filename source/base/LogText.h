#pragma once
// The text of one log line, built with stream operators in a fixed buffer on the caller's stack,
// so that logging allocates nothing, on the audio thread included. Values print as a standard
// stream prints them by default: integers in decimal, floating-point numbers with six significant
// digits (%g), bool as 1 or 0, char-sized types as characters, pointers in hexadecimal. Text
// beyond the capacity is cut off; the line then ends in "...".

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace base
{

class LogText
{
public:
    // Enough for the longest line the program writes (a single's dump, about 500 characters).
    static constexpr size_t kCapacity = 2048;

    LogText& operator<<(std::string_view text)
    {
        append(text);
        return *this;
    }
    LogText& operator<<(const char* text) { return *this << std::string_view(text ? text : "(null)"); }
    LogText& operator<<(const std::string& text) { return *this << std::string_view(text); }
    LogText& operator<<(char c) { return *this << std::string_view(&c, 1); }
    LogText& operator<<(signed char c) { return *this << static_cast<char>(c); }
    LogText& operator<<(unsigned char c) { return *this << static_cast<char>(c); }
    LogText& operator<<(bool value) { return *this << (value ? '1' : '0'); }

    template <std::integral T>
    requires(!std::same_as<T, bool> && sizeof(T) > 1) LogText& operator<<(T value)
    {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        return *this << std::string_view(digits, static_cast<size_t>(result.ptr - digits));
    }

    template <std::floating_point T> LogText& operator<<(T value)
    {
        char digits[64];
        const auto result =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
        return *this << std::string_view(digits, static_cast<size_t>(result.ptr - digits));
    }

    // Pointers to char-sized types print as texts, as a stream prints them.
    LogText& operator<<(const signed char* text) { return *this << reinterpret_cast<const char*>(text); }
    LogText& operator<<(const unsigned char* text) { return *this << reinterpret_cast<const char*>(text); }

    template <typename T>
    requires(std::is_void_v<T> || sizeof(T) > 1) LogText& operator<<(T* pointer)
    {
        if (pointer == nullptr)
            return *this << '0';
        char digits[24];
        const auto result =
            std::to_chars(digits, digits + sizeof digits, reinterpret_cast<std::uintptr_t>(pointer), 16);
        return *this << "0x" << std::string_view(digits, static_cast<size_t>(result.ptr - digits));
    }

    // Any other type that a standard stream can print (enumerations with their own operator, a
    // library's string type) goes through a stream: off the audio thread only, as it allocates.
    template <typename T>
    requires(!std::is_arithmetic_v<T> && !std::is_pointer_v<std::decay_t<T>> &&
             !std::is_convertible_v<const T&, std::string_view> &&
             requires(std::ostream & stream, const T& value) { stream << value; }) LogText&
    operator<<(const T& value)
    {
        std::ostringstream stream;
        stream << value;
        return *this << stream.str();
    }

    std::string_view view() const { return {m_text, m_size}; }
    bool truncated() const { return m_truncated; }

private:
    void append(std::string_view text)
    {
        if (m_truncated)
            return;
        const size_t room = kCapacity - m_size;
        if (text.size() <= room)
        {
            text.copy(m_text + m_size, text.size());
            m_size += text.size();
            return;
        }
        // What fits, then a mark over its last characters that says the line was cut off.
        text.copy(m_text + m_size, room);
        constexpr std::string_view kMark = "...";
        kMark.copy(m_text + kCapacity - kMark.size(), kMark.size());
        m_size = kCapacity;
        m_truncated = true;
    }

    char m_text[kCapacity];
    size_t m_size = 0;
    bool m_truncated = false;
};

} // namespace base

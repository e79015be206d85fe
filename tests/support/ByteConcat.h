#pragma once
// Joins byte buffers, for tests that build streams of several SysEx messages.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace testsupport
{

inline std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace testsupport

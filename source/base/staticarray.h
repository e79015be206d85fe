#pragma once
// A fixed-capacity array whose element access checks the index. Correct code never reaches the
// assertion; it guards the fixed per-parameter tables against a wrong index.

#include <cstddef>

namespace base
{

// Reports the failed check like the runtime's assertion does and aborts; active in every build.
[[noreturn]] void failAssertion(const char* expression, const char* file, int line);

#define STATIC_ARRAY_CHECK(expression)                                                                       \
    ((expression) ? static_cast<void>(0) : ::base::failAssertion(#expression, __FILE__, __LINE__))

template <typename T, size_t C> class StaticArray
{
public:
    T& operator[](size_t _i)
    {
        STATIC_ARRAY_CHECK(_i < C && "index out of bounds!");
        return m_items[_i];
    }
    const T& operator[](size_t _i) const
    {
        STATIC_ARRAY_CHECK(_i < C && "index out of bounds!");
        return m_items[_i];
    }
    static constexpr size_t size() { return C; }
    T* begin() { return m_items; }
    T* end() { return m_items + C; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + C; }

private:
    T m_items[C]{};
};

} // namespace base

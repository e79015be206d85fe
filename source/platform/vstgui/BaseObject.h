#pragma once
// Reference counting shared by views, bitmaps, fonts, menus, gradients and timers: an object
// starts with one reference, remember adds one, forget drops one and deletes the object with the
// last. Containers take over the reference of the views added to them.

#include <cstdint>

namespace VSTGUI
{

class CBaseObject
{
public:
    CBaseObject() = default;
    virtual ~CBaseObject() = default;
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

    void remember() { ++m_references; }
    void forget()
    {
        if (--m_references == 0)
            delete this;
    }
    int32_t getNbReference() const { return m_references; }

private:
    int32_t m_references = 1;
};

// Holds one reference for as long as it lives.
template <class T> class SharedPointer
{
public:
    SharedPointer() = default;
    // Takes an extra reference, or adopts the caller's one when adopt is true.
    explicit SharedPointer(T* object, bool adopt = false) : m_object(object)
    {
        if (m_object != nullptr && !adopt)
            m_object->remember();
    }
    SharedPointer(const SharedPointer& other) : SharedPointer(other.m_object) {}
    SharedPointer(SharedPointer&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    SharedPointer& operator=(const SharedPointer& other)
    {
        if (other.m_object != nullptr)
            other.m_object->remember();
        reset();
        m_object = other.m_object;
        return *this;
    }
    SharedPointer& operator=(SharedPointer&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            m_object = other.m_object;
            other.m_object = nullptr;
        }
        return *this;
    }
    ~SharedPointer() { reset(); }

    void reset()
    {
        if (m_object != nullptr)
            m_object->forget();
        m_object = nullptr;
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// Adopts the reference a fresh object starts with.
template <class T> SharedPointer<T> owned(T* object)
{
    return SharedPointer<T>(object, true);
}

} // namespace VSTGUI

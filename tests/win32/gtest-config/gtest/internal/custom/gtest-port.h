#pragma once
// GoogleTest's configuration hook, found before its own empty one in the Windows test build.
// GoogleTest runs single-threaded there (GTEST_IS_THREADSAFE=0): its thread-safe build starts a
// watcher thread for its per-thread values, and waiting threads are where Wine under user-mode
// emulation is fragile. Its Windows death tests still need an owner of a kernel handle, which
// only the thread-safe build declares; this one closes the handle it holds.

#if !GTEST_IS_THREADSAFE

namespace testing::internal
{

class AutoHandle
{
public:
    typedef void* Handle;
    AutoHandle() : m_handle(nullptr) {}
    explicit AutoHandle(Handle handle) : m_handle(handle) {}
    ~AutoHandle() { Reset(); }
    AutoHandle(const AutoHandle&) = delete;
    AutoHandle& operator=(const AutoHandle&) = delete;

    Handle Get() const { return m_handle; }
    void Reset() { Reset(nullptr); }
    void Reset(Handle handle)
    {
        if (handle != m_handle && closeable())
            closeKernelHandle(m_handle);
        m_handle = handle;
    }

private:
    bool closeable() const { return m_handle != nullptr && m_handle != reinterpret_cast<Handle>(-1); }
    static void closeKernelHandle(Handle handle);
    Handle m_handle;
};

} // namespace testing::internal

#endif

#pragma once
// Loading a module and finding its exported functions, the one part of hosting that differs
// between Linux (dlopen) and Windows (LoadLibrary).

#include <memory>
#include <string>

namespace vst24
{

class SharedLibrary
{
public:
    // Null and the system's reason in error when the module cannot be loaded.
    static std::unique_ptr<SharedLibrary> open(const std::string& path, std::string& error);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The exported function or data of that name, or null.
    void* symbol(const char* name) const;

private:
    explicit SharedLibrary(void* handle) : m_handle(handle) {}
    void* m_handle;
};

} // namespace vst24

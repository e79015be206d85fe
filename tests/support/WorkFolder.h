#pragma once
// A folder of one test program's own under the system's temporary folder, named after the program
// and its process, removed with everything in it when the program ends.

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace testsupport
{

class WorkFolder
{
public:
    explicit WorkFolder(const std::string& name)
        : m_path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~WorkFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace testsupport

/*
 * Finds orvo's state file from the environment, and reads, replaces and renames it with POSIX
 * calls, putting any failure into the caller's error string. A write creates the missing folders,
 * fills and syncs a per-process temporary file, renames it over the target, then syncs the folder.
 * Reading tells a missing file apart from an unreadable one.
 */
#include "StateFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvo
{
namespace
{
// Keeps everything before the last slash: "/home/u/.config/orvo/state.bin" gives
// "/home/u/.config/orvo", a bare name gives ".", and "/state.bin" gives an empty string.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool makeFolders(const std::string& folder, std::string& error)
{
    // Calls mkdir on each prefix that ends before a slash, and on the whole path. For "/a/b" it
    // tries "/a" then "/a/b". Starting at 1 skips the empty prefix of an absolute path, and an
    // empty folder makes no call. EEXIST counts as success.
    for (size_t at = 1; at <= folder.size(); ++at)
    {
        if (at != folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
        {
            error = "cannot create the folder " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

bool writeAll(int descriptor, const uint8_t* bytes, size_t size)
{
    while (size > 0)
    {
        // A short write moves the pointer on and writes the rest. EINTR retries unchanged. Any
        // other error, or a count of zero, gives false.
        const ssize_t written = write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}
} // namespace

bool makeFoldersFor(const std::string& path, std::string& error)
{
    return makeFolders(folderOf(path), error);
}

std::string stateFilePath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only as an absolute path; anything else is ignored.
    if (config != nullptr && config[0] == '/')
        return std::string(config) + "/orvo/state.bin";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0)
        return std::string(home) + "/.config/orvo/state.bin";
    return {};
}

StateRead readStateFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        if (errno == ENOENT)
            return StateRead::Missing;
        error = "cannot open " + path + ": " + std::strerror(errno);
        return StateRead::Failed;
    }
    // Reads in 64 KiB blocks until fread returns zero; ferror then tells a read error from the end
    // of the file. On failure, bytes may keep what was read so far.
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
    {
        error = "cannot read " + path;
        return StateRead::Failed;
    }
    return StateRead::Read;
}

bool writeStateFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    const std::string folder = folderOf(path);
    if (!makeFolders(folder, error))
        return false;
    // The process number keeps two processes writing the same path from sharing one temporary
    // file.
    const std::string temporary = path + ".tmp-" + std::to_string(getpid());
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
    {
        error = "cannot create " + temporary + ": " + std::strerror(errno);
        return false;
    }
    const bool written = writeAll(descriptor, bytes.data(), bytes.size()) && fsync(descriptor) == 0;
    // errno is kept before close can overwrite it. The message names the write or fsync failure,
    // or close's own errno when only close failed.
    const int writeErrno = errno;
    const bool closed = close(descriptor) == 0;
    if (!written || !closed)
    {
        error = "cannot write " + temporary + ": " + std::strerror(written ? errno : writeErrno);
        unlink(temporary.c_str());
        return false;
    }
    // rename swaps the file in one step, so path holds either the old state or the new one, never
    // a partial write.
    if (rename(temporary.c_str(), path.c_str()) != 0)
    {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int folderDescriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder cannot be opened or synced, the write still succeeds; the new file is already
    // in place.
    if (folderDescriptor >= 0)
    {
        fsync(folderDescriptor);
        close(folderDescriptor);
    }
    return true;
}

std::string setStateFileAside(const std::string& path, std::string& error)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    // The format gives fifteen characters, well inside the 32-byte buffer.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string aside = path + ".damaged-" + stamp;
    // Two damaged files in the same second keep both.
    for (int n = 2; access(aside.c_str(), F_OK) == 0; ++n)
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    // The empty return, with error set, tells the caller the damaged file is still at path.
    if (rename(path.c_str(), aside.c_str()) != 0)
    {
        error = "cannot rename " + path + ": " + std::strerror(errno);
        return {};
    }
    return aside;
}

} // namespace orvo

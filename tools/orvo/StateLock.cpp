#include "StateLock.h"

#include "StateFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orvo
{

StateLock::Result StateLock::acquire(const std::string& statePath, std::string& error)
{
    release();
    m_holder = 0;
    if (!makeFoldersFor(statePath, error))
        return Result::Failed;
    const std::string path = lockPathOf(statePath);
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
    {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return Result::Failed;
    }
    int locked = -1;
    while ((locked = flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR)
    {
    }
    if (locked != 0)
    {
        const int why = errno;
        if (why == EWOULDBLOCK)
        {
            // The holder wrote its process number into the file.
            char text[32] = {};
            const ssize_t got = pread(descriptor, text, sizeof text - 1, 0);
            if (got > 0)
                m_holder = static_cast<pid_t>(std::strtol(text, nullptr, 10));
            close(descriptor);
            return Result::HeldByAnother;
        }
        error = "cannot lock " + path + ": " + std::strerror(why);
        close(descriptor);
        return Result::Failed;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(descriptor, 0) != 0 || pwrite(descriptor, pid.data(), pid.size(), 0) < 0)
    {
        // The lock holds all the same; only the message of a second orvo lacks the number.
    }
    m_descriptor = descriptor;
    return Result::Locked;
}

void StateLock::release()
{
    if (m_descriptor < 0)
        return;
    // The file stays: removing it could let two later starts lock two different files.
    flock(m_descriptor, LOCK_UN);
    close(m_descriptor);
    m_descriptor = -1;
}

} // namespace orvo

#pragma once
// One orvo per state file: while orvo runs it holds a lock on the file "<state>.lock" beside its
// state (the system lets go of it when the process ends, however it ends, so no stale lock is
// ever left behind). A second orvo on the same state finds the lock taken and learns which
// process holds it, instead of overwriting the first one's state with its own.

#include <string>
#include <sys/types.h>

namespace orvo
{

class StateLock
{
public:
    enum class Result
    {
        Locked,        // this process holds the state now
        HeldByAnother, // another process does; holder() says which (0 when it cannot be read)
        Failed,        // no lock can be made there; error says why
    };

    StateLock() = default;
    ~StateLock() { release(); }
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

    // Creates the state's folder when missing.
    Result acquire(const std::string& statePath, std::string& error);
    void release();
    pid_t holder() const { return m_holder; }

    static std::string lockPathOf(const std::string& statePath) { return statePath + ".lock"; }

private:
    int m_descriptor = -1;
    pid_t m_holder = 0;
};

} // namespace orvo

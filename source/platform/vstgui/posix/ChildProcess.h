#pragma once
// A helper program run beside the host (a dialog, the desktop's opener): started with posix_spawn
// (never fork in a host's process, never through a shell), with none of our descriptors but a
// pipe for its standard output, and watched without waiting so the host's UI never blocks.

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace VSTGUI::platform
{

class ChildProcess
{
public:
    // Starts arguments[0] (searched in PATH); null (and one log line) when it cannot start.
    static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments);
    // Ends a program still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reads what the program wrote and checks whether it ended; true once it has.
    bool poll();
    bool finished() const { return m_finished; }
    // The exit status, or -1 when it was killed or cannot be known (a host that ignores
    // SIGCHLD reaps its children itself).
    int exitCode() const { return m_exitCode; }
    const std::string& output() const { return m_output; }
    // Ends the program now.
    void kill();
    // Lets the program run on after this object is gone (it is no longer watched).
    void detach() { m_finished = true; }

    // True when name is an executable file in a directory of PATH.
    static bool isInstalled(const std::string& name);

private:
    ChildProcess() = default;
    void readOutput();

    pid_t m_pid = -1;
    int m_pipe = -1;
    bool m_finished = false;
    bool m_outputClosed = false;
    int m_exitCode = -1;
    std::string m_output;
};

} // namespace VSTGUI::platform

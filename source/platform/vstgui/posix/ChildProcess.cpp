/*
 * Runs a helper program without blocking the caller. start spawns it with posix_spawnp, its
 * standard output on a non-blocking pipe and standard input and error on /dev/null. poll then
 * drains that pipe into m_output and reaps the child with waitpid WNOHANG until it has ended. The
 * destructor kills the helper and closes the pipe, so a helper meant to outlive the object needs
 * detach first, which makes kill return at once.
 */
#include "platform/vstgui/posix/ChildProcess.h"

#include "base/log.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace VSTGUI::platform
{

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return nullptr;
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the helper, except the write end, which the dup2
    // action places on its descriptor 1.
    if (pipe2(fds, O_CLOEXEC) != 0)
    {
        LOG_LINE("Cannot create a pipe for " << arguments[0]);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Nothing of the host's (sockets, files, its audio devices) reaches the helper.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The helper gets default signal handling and its own process group, so ending it never
    // touches the host.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Group 0 gives the helper a new process group whose id is its own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's write end is closed so that read returns end of file once the helper's copy is
    // gone; otherwise m_outputClosed would never be set.
    close(fds[1]);
    if (error != 0)
    {
        close(fds[0]);
        LOG_LINE("Cannot start " << arguments[0] << ": error " << error);
        return nullptr;
    }
    // Non-blocking, so readOutput stops with EAGAIN instead of waiting on a helper that is still
    // running.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    std::unique_ptr<ChildProcess> process(new ChildProcess);
    process->m_pid = pid;
    process->m_pipe = fds[0];
    return process;
}

ChildProcess::~ChildProcess()
{
    kill();
    if (m_pipe >= 0)
        close(m_pipe);
}

void ChildProcess::readOutput()
{
    char buffer[4096];
    // Reads until end of file or until nothing is ready; on any error but EINTR it stops with
    // m_outputClosed still false, and the next poll reads again.
    while (!m_outputClosed)
    {
        const ssize_t count = read(m_pipe, buffer, sizeof buffer);
        // Past the cap the data is still read and dropped, so the helper never blocks on a full
        // pipe; the size is checked before appending, so m_output can reach 65535 + 4096 = 69631
        // bytes.
        if (count > 0)
        {
            // A file name is short; a runaway helper is not allowed to fill our memory.
            if (m_output.size() < 65536)
                m_output.append(buffer, static_cast<size_t>(count));
            continue;
        }
        if (count == 0)
            m_outputClosed = true;
        else if (errno != EINTR)
            break;
    }
}

bool ChildProcess::poll()
{
    if (m_finished)
        return true;
    readOutput();
    int status = 0;
    const pid_t result = waitpid(m_pid, &status, WNOHANG);
    if (result == m_pid)
    {
        // A second read collects what the helper wrote just before it ended.
        readOutput();
        m_finished = true;
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    else if (result < 0 && errno == ECHILD && m_outputClosed)
    {
        // Reaped by the host: its end of output is all we can know.
        m_finished = true;
        m_exitCode = -1;
    }
    return m_finished;
}

void ChildProcess::kill()
{
    if (m_finished || m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    // Up to 50 tries 2 ms apart, about 100 ms in all, before SIGKILL and a blocking waitpid.
    int status = 0;
    // A dialog ends at once on SIGTERM; give it a moment, then insist.
    for (int i = 0; i < 50; ++i)
    {
        const pid_t result = waitpid(m_pid, &status, WNOHANG);
        if (result == m_pid || (result < 0 && errno == ECHILD))
        {
            m_finished = true;
            return;
        }
        usleep(2000);
    }
    ::kill(m_pid, SIGKILL);
    waitpid(m_pid, &status, 0);
    m_finished = true;
}

bool ChildProcess::isInstalled(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr || name.empty() || name.find('/') != std::string::npos)
        return false;
    std::string directories(path);
    size_t start = 0;
    // The <= lets a trailing colon yield one last, empty entry, which is skipped like every empty
    // entry, so an empty PATH part never stands for the current directory.
    while (start <= directories.size())
    {
        const size_t end = directories.find(':', start);
        const std::string directory =
            directories.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!directory.empty())
        {
            const std::string candidate = directory + "/" + name;
            struct stat info;
            if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                access(candidate.c_str(), X_OK) == 0)
                return true;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

} // namespace VSTGUI::platform

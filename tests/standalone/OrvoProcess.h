#pragma once
// The built orvo run as a user runs it: a process of its own with its own configuration
// folder, its standard error kept in a file, ended by a signal or by its window.

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orvotest
{

inline std::string orvoPath()
{
    return std::string(ORVO_BINARY_DIR) + "/orvo";
}

class OrvoProcess
{
public:
    // Starts orvo with arguments; its configuration lives in configHome, its standard error
    // goes to errorPath.
    OrvoProcess(const std::vector<std::string>& arguments, const std::string& configHome,
                std::string errorPath)
        : m_errorPath(std::move(errorPath))
    {
        std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + configHome};
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (std::string(*variable).rfind("XDG_CONFIG_HOME=", 0) != 0)
                environment.emplace_back(*variable);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> argumentList = {orvoPath()};
        argumentList.insert(argumentList.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : argumentList)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_errorPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~OrvoProcess()
    {
        if (running())
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    OrvoProcess(const OrvoProcess&) = delete;
    OrvoProcess& operator=(const OrvoProcess&) = delete;

    pid_t pid() const { return m_pid; }
    bool running()
    {
        if (m_pid <= 0 || m_exited)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_exited = true;
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return !m_exited;
    }
    // The exit code once it ended within the time, else -2.
    int waitForExit(std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return running() ? -2 : m_exitCode;
    }
    void signal(int number) { kill(m_pid, number); }
    std::string errors() const
    {
        std::ifstream file(m_errorPath);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    pid_t m_pid = -1;
    std::string m_errorPath;
    bool m_exited = false;
    int m_exitCode = -1;
};

// Runs a tool (searched in PATH) to its end; true when it succeeded.
inline bool runTool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> copy = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copy)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace orvotest

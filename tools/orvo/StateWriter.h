#pragma once
// Writes orvo's state file on a thread of its own, so neither the window nor the sound waits
// for the disk (a write ends with the file and its folder flushed to the disk, which can take a
// while). States handed over faster than they are written replace each other: only the newest
// one matters.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvo
{

class StateWriter
{
public:
    // report receives one line for each write that fails (on the writer's thread).
    StateWriter(std::string path, std::function<void(const std::string&)> report);
    // Writes what is still waiting, then ends the thread.
    ~StateWriter();
    StateWriter(const StateWriter&) = delete;
    StateWriter& operator=(const StateWriter&) = delete;

    // Any thread: the newest state to write; returns at once.
    void write(std::vector<uint8_t> bytes);
    // Waits until everything handed over is written. True when the last write succeeded (or
    // nothing was ever handed over).
    bool finish();
    // True when the last write that ended failed.
    bool lastFailed();

private:
    void run();

    std::string m_path;
    std::function<void(const std::string&)> m_report;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::optional<std::vector<uint8_t>> m_waiting;
    bool m_writing = false;
    bool m_failed = false;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace orvo

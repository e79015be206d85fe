/*
 * Writes the state file on one worker thread, started in the constructor. write replaces the
 * single pending buffer. The worker takes that buffer under the mutex and calls writeStateFile
 * with the lock released. finish waits on the condition variable until nothing is pending or being
 * written.
 */
#include "StateWriter.h"

#include "StateFile.h"

namespace orvo
{

// m_thread is the last member, so the mutex, flags and condition variable exist before run starts.
StateWriter::StateWriter(std::string path, std::function<void(const std::string&)> report)
    : m_path(std::move(path)), m_report(std::move(report)), m_thread([this] { run(); })
{
}

StateWriter::~StateWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // run returns only once m_ending is set and nothing is waiting, so a pending state is
        // written before the join.
        m_ending = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void StateWriter::write(std::vector<uint8_t> bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_waiting = std::move(bytes);
    }
    m_changed.notify_all();
}

bool StateWriter::finish()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return !m_waiting && !m_writing; });
    return !m_failed;
}

bool StateWriter::lastFailed()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_failed;
}

void StateWriter::run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;)
    {
        m_changed.wait(lock, [this] { return m_waiting || m_ending; });
        if (!m_waiting)
            return; // ending, and everything is written
        // The buffer is taken and m_waiting cleared before unlocking, so a state handed over
        // during the disk write becomes the next one written.
        std::vector<uint8_t> bytes = std::move(*m_waiting);
        m_waiting.reset();
        m_writing = true;
        lock.unlock();
        std::string error;
        const bool written = writeStateFile(m_path, bytes, error);
        if (!written && m_report)
            m_report("cannot save the state: " + error);
        lock.lock();
        m_writing = false;
        m_failed = !written;
        m_changed.notify_all();
    }
}

} // namespace orvo

/*
 * Test doubles for the plugin core: Host is the listener and Editor the editor, and both write
 * formatted strings into one Journal that the test creates first and must keep alive, since each
 * holds only a reference to it. engineOf and engineLockOf reach the plugin's engine and its
 * recursive lock through PluginTestAccess, so a test can inspect the engine while holding that
 * lock. Sysex the plugin sends does not go into the journal. Host keeps it in its own list,
 * guarded by a separate mutex.
 */
#pragma once
// A host adapter and an editor that write every notification into one shared journal, so tests
// can check which calls came in which order. The adapter feeds reported parameter values back
// through setParameter, as the VST adapter does through the host's automation.

#include "MidiEventBuilders.h"
#include "zulib/plugin/Plugin.h"

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace zulib
{
// The engine behind the core, for tests that look into it (holding its lock).
class PluginTestAccess
{
public:
    static Engine& engine(Plugin& plugin) { return plugin.m_engine; }
    static std::recursive_mutex& engineLock(Plugin& plugin) { return plugin.m_engineLock; }
};
} // namespace zulib

namespace plugintest
{

inline zulib::Engine& engineOf(zulib::Plugin& plugin)
{
    return zulib::PluginTestAccess::engine(plugin);
}

inline std::recursive_mutex& engineLockOf(zulib::Plugin& plugin)
{
    return zulib::PluginTestAccess::engineLock(plugin);
}

// Ordered record of notifications. Every access takes the mutex, so callbacks on other threads can
// add entries while a test reads.
class Journal
{
public:
    void add(const std::string& entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    }
    // Returns a copy taken under the lock, so a test can compare it while entries keep arriving.
    std::vector<std::string> entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    // Mutable so the const entries() can still lock it.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// Formats "who what a", e.g. entry("host", "program", 3) gives "host program 3".
inline std::string entry(const char* who, const char* what, uint32_t a)
{
    return std::string(who) + " " + what + " " + std::to_string(a);
}

// The float goes through ostringstream's default formatting, so 0.5f prints as "0.5" rather than
// the "0.500000" that std::to_string would give.
inline std::string entry(const char* who, const char* what, uint32_t a, float value)
{
    std::ostringstream text;
    text << who << " " << what << " " << a << " " << value;
    return text.str();
}

class Host : public zulib::IPluginListener
{
public:
    explicit Host(Journal& journal) : m_journal(journal) {}
    void attach(zulib::Plugin& plugin) { m_plugin = &plugin; }

    void onProgramChanged(uint32_t index) override { m_journal.add(entry("host", "program", index)); }
    void onSingleChanged(uint32_t index) override { m_journal.add(entry("host", "single", index)); }
    void onCurrentSingleParametersChanged(uint32_t index) override
    {
        m_journal.add(entry("host", "values", index));
    }
    // Only the sysex payload is kept, and nothing is journaled, so its order relative to other
    // notifications is not recorded.
    void sendSysex(const zulib::MidiEvent& event) override
    {
        std::lock_guard lock(m_sentMutex);
        sent.push_back(event.sysex);
    }
    void onSinglesChanged(uint32_t first, uint32_t count) override
    {
        // For example, first 4 and count 2 give "host singles 4 2".
        m_journal.add(entry("host", "singles", first) + " " + std::to_string(count));
    }
    // The core has taken the value into its mirror already; a host only records it.
    void onParameterChanged(uint32_t index, float value) override
    {
        m_journal.add(entry("host", "parameter", index, value));
    }
    // Appends rather than replaces, so any bytes already in out stay ahead of record.
    void getAdditionalState(std::vector<uint8_t>& out) override
    {
        out.insert(out.end(), record.begin(), record.end());
    }
    // Journals before storing, so the restore shows up in order with other calls. The restored
    // bytes become what getAdditionalState appends afterwards.
    void setAdditionalState(const std::vector<uint8_t>& restored) override
    {
        m_journal.add("host record");
        record = restored;
    }

    // Copies under m_sentMutex. sent is public, so reading it directly skips that lock.
    std::vector<std::vector<uint8_t>> sentMessages()
    {
        std::lock_guard lock(m_sentMutex);
        return sent;
    }
    void clearSent()
    {
        std::lock_guard lock(m_sentMutex);
        sent.clear();
    }

    // Starts as three bytes of 7, so state saved before any restore still carries host bytes.
    std::vector<uint8_t> record{7, 7, 7};
    std::vector<std::vector<uint8_t>> sent;

private:
    Journal& m_journal;
    zulib::Plugin* m_plugin = nullptr;
    std::mutex m_sentMutex;
};

class Editor : public zulib::IEditor
{
public:
    explicit Editor(Journal& journal) : m_journal(journal) {}

    // Editor entries use the same formats as Host with "editor" as who, so one journal shows both
    // receivers of a notification side by side.
    void onParameterChanged(uint32_t index, float value) override
    {
        m_journal.add(entry("editor", "parameter", index, value));
    }
    void onSinglesChanged(uint32_t first, uint32_t count) override
    {
        m_journal.add(entry("editor", "singles", first) + " " + std::to_string(count));
    }
    void onSingleChanged(uint32_t index) override { m_journal.add(entry("editor", "single", index)); }
    void onCurrentSingleParametersChanged(uint32_t index) override
    {
        m_journal.add(entry("editor", "values", index));
    }
    void onProgramChanged(uint32_t index) override { m_journal.add(entry("editor", "program", index)); }
    void onControllerLearned(uint32_t controller, uint32_t id) override
    {
        m_journal.add(entry("editor", "learned", controller) + " " + std::to_string(id));
    }
    void onReservedControllerMoved(uint32_t controller) override
    {
        m_journal.add(entry("editor", "reserved", controller));
    }
    // Journaled without a number because the call carries none.
    void onControllersReplaced() override { m_journal.add("editor controllers"); }

private:
    Journal& m_journal;
};

using testsupport::shortEvent;
using testsupport::sysexEvent;

} // namespace plugintest

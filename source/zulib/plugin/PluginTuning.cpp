// The core's tuning operations: Scala files are read on the caller's thread, and only the built
// tuning is handed to the engine under its lock.

#include "zulib/plugin/Plugin.h"

#include "base/log.h"

namespace zulib
{
namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;

std::string fileName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why a file was refused, with the file's name and the line.
std::string refusal(const std::string& path, const ScalaError& error)
{
    return fileName(path) + (error.line > 0 ? ", line " + std::to_string(error.line) : std::string()) + ": " +
           error.message;
}
} // namespace

// The tuning is built before the lock is taken, so a refused pair leaves the stored scale, the
// mapping and the engine's tuning as they were. On success all three are replaced under one hold
// of the lock, so no other holder sees a new scale with an old mapping.
bool Plugin::applyScala(const ScalaScale& scale, const KeyboardMapping& mapping, const std::string& path,
                        std::string& message)
{
    Tuning tuning;
    ScalaError error;
    if (!buildTuning(scale, mapping, fileName(path), tuning, error))
    {
        message = refusal(path, error);
        LOG_LINE("Tuning refused: " << message);
        return false;
    }
    {
        Lock engineLock(m_engineLock);
        m_scalaScale = scale;
        m_keyboardMapping = mapping;
        m_engine.setTuning(tuning);
    }
    // Logged once the lock is released.
    message = scale.description.empty() ? fileName(path) : scale.description;
    LOG_LINE("Tuning " << message);
    return true;
}

// The file is read and parsed without the lock. Only the copy of the stored keyboard mapping needs
// it, and the lock is released again before applyScala takes it.
bool Plugin::loadScalaScale(const std::string& path, std::string& message)
{
    std::string text;
    ScalaScale scale;
    ScalaError error;
    // Because of the short-circuit, a failed read leaves its own error in error and the parser
    // never runs.
    if (!readScalaFile(path, text, error) || !readScalaScale(text, scale, error))
    {
        message = refusal(path, error);
        LOG_LINE("Scale refused: " << message);
        return false;
    }
    KeyboardMapping mapping;
    {
        Lock engineLock(m_engineLock);
        mapping = m_keyboardMapping;
    }
    return applyScala(scale, mapping, path, message);
}

// This mirrors loadScalaScale: the new mapping is paired with the stored scale, and that scale is
// copied under the lock.
bool Plugin::loadKeyboardMapping(const std::string& path, std::string& message)
{
    std::string text;
    KeyboardMapping mapping;
    ScalaError error;
    if (!readScalaFile(path, text, error) || !readKeyboardMapping(text, mapping, error))
    {
        message = refusal(path, error);
        LOG_LINE("Keyboard mapping refused: " << message);
        return false;
    }
    ScalaScale scale;
    {
        Lock engineLock(m_engineLock);
        scale = m_scalaScale;
    }
    return applyScala(scale, mapping, path, message);
}

// Nothing here is parsed, so the reset cannot be refused. All three values are set under one hold
// of the lock.
void Plugin::resetTuning()
{
    Lock engineLock(m_engineLock);
    m_scalaScale = equalTemperedScale();
    m_keyboardMapping = KeyboardMapping::standard();
    m_engine.setTuning(Tuning::equalTemperament());
}

// Returns a copy of the engine's tuning, taken under the lock.
Tuning Plugin::getTuning()
{
    Lock engineLock(m_engineLock);
    return m_engine.tuning();
}

} // namespace zulib

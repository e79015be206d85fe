/*
 * Connects the host's C-style AEffect record to a C++ object. The constructor fills the record
 * with static procs and stores this in its object field. Each proc recovers the object from that
 * field and forwards to a virtual member. dispatcher decodes opcodes, checks indices, sizes and
 * pointers before calling virtuals, and deletes the object on Close. The base virtuals render
 * silence and exchange empty chunks, and an AEffEditor registered with setEditor serves the editor
 * requests.
 */
#include "platform/vst24/AudioEffect.h"

#include "platform/vst24/AEffEditor.h"

#include <climits>
#include <cstring>

namespace vst24
{
// Copies at most maxLength characters, stopping at a terminator, and always terminates, so
// destination needs maxLength + 1 bytes. A null text gives an empty string.
void copyText(char* destination, const char* text, size_t maxLength)
{
    if (!destination)
        return;
    size_t length = 0;
    if (text)
        while (length < maxLength && text[length] != 0)
            ++length;
    if (length)
        std::memcpy(destination, text, length);
    destination[length] = 0;
}
} // namespace vst24

using vst24::PluginRequest;

// The record announces one input and two outputs. The double-precision proc stays null until
// canDoubleReplacing(true).
AudioEffect::AudioEffect(VstHostCallback host, int32_t programCount, int32_t parameterCount) : m_host(host)
{
    m_effect.magic = vst24::kEffectMagic;
    m_effect.dispatcher = &AudioEffect::dispatchProc;
    m_effect.process = &AudioEffect::processProc;
    m_effect.setParameter = &AudioEffect::setParameterProc;
    m_effect.getParameter = &AudioEffect::getParameterProc;
    m_effect.numPrograms = programCount;
    m_effect.numParams = parameterCount;
    m_effect.numInputs = 1;
    m_effect.numOutputs = 2;
    m_effect.object = this;
    m_effect.version = 1;
    m_effect.processReplacing = &AudioEffect::processReplacingProc;
    m_effect.processDoubleReplacing = nullptr;
    canProcessReplacing();
}

AudioEffect::~AudioEffect()
{
    // The effect owns the editor passed to setEditor.
    delete m_editor;
}

void AudioEffect::setFlag(int32_t flag, bool state)
{
    if (state)
        m_effect.flags |= flag;
    else
        m_effect.flags &= ~flag;
}

void AudioEffect::canDoubleReplacing(bool state)
{
    setFlag(vst24::EffectFlags::CanDoubleReplacing, state);
    // The flag and the proc pointer change together, so the host finds the double proc exactly
    // when the flag advertises it.
    m_effect.processDoubleReplacing = state ? &AudioEffect::processDoubleReplacingProc : nullptr;
}

// The flag follows whether an editor is set, so passing null withdraws the editor.
void AudioEffect::setEditor(AEffEditor* editor)
{
    m_editor = editor;
    setFlag(vst24::EffectFlags::HasEditor, editor != nullptr);
}

namespace
{
template <typename Sample> void writeSilence(Sample** outputs, int32_t channels, int32_t frames)
{
    // A null output array or a frame count of zero or less writes nothing; null channel pointers
    // are skipped.
    if (!outputs || frames <= 0)
        return;
    for (int32_t channel = 0; channel < channels; ++channel)
        if (outputs[channel])
            std::memset(outputs[channel], 0, sizeof(Sample) * static_cast<size_t>(frames));
}
} // namespace

void AudioEffect::processReplacing(float**, float** outputs, int32_t frames)
{
    // The channel count comes from the record, 2 as the constructor sets it.
    writeSilence(outputs, m_effect.numOutputs, frames);
}

void AudioEffect::processDoubleReplacing(double**, double** outputs, int32_t frames)
{
    writeSilence(outputs, m_effect.numOutputs, frames);
}

int32_t AudioEffect::getChunk(void**, bool)
{
    return 0;
}

int32_t AudioEffect::setChunk(void*, int32_t, bool)
{
    return 0;
}

intptr_t AudioEffect::callHost(vst24::HostRequest request, int32_t index, intptr_t value, void* ptr,
                               float opt)
{
    // Without a host callback every request answers 0.
    if (!m_host)
        return 0;
    return m_host(&m_effect, static_cast<int32_t>(request), index, value, ptr, opt);
}

int32_t AudioEffect::getMasterVersion()
{
    const intptr_t version = callHost(vst24::HostRequest::Version);
    // Zero, negative, or a value too large for int32_t all give 0, so callers see 0 as no version
    // known.
    return version > 0 && version <= INT32_MAX ? static_cast<int32_t>(version) : 0;
}

void AudioEffect::setParameterAutomated(int32_t index, float value)
{
    // An out-of-range index is ignored entirely; otherwise the value is set and then reported to
    // the host as automation.
    if (index < 0 || index >= m_effect.numParams)
        return;
    setParameter(index, value);
    reportAutomation(index, value);
}

void AudioEffect::reportAutomation(int32_t index, float value)
{
    if (index < 0 || index >= m_effect.numParams)
        return;
    callHost(vst24::HostRequest::Automate, index, 0, nullptr, value);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Computed once for the three parameter-text requests.
    const bool parameterInRange = index >= 0 && index < m_effect.numParams;
    switch (static_cast<PluginRequest>(opcode))
    {
    case PluginRequest::Open:
        open();
        return 0;
    case PluginRequest::Close:
        close();
        // The object is destroyed here, so nothing after this line may touch a member.
        // dispatchProc only passes the 1 back.
        delete this;
        return 1;
    case PluginRequest::SetProgram:
        // value is an intptr_t and is range-checked before narrowing; an out-of-range program
        // number is ignored.
        if (value >= 0 && value < m_effect.numPrograms)
            setProgram(static_cast<int32_t>(value));
        return 0;
    case PluginRequest::GetProgram:
        return getProgram();
    case PluginRequest::SetProgramName:
        if (ptr)
            setProgramName(static_cast<char*>(ptr));
        return 0;
    case PluginRequest::GetProgramName:
        if (ptr)
            getProgramName(static_cast<char*>(ptr));
        return 0;
    case PluginRequest::GetParamLabel:
    case PluginRequest::GetParamDisplay:
    case PluginRequest::GetParamName:
    {
        if (!ptr)
            return 0;
        // The buffer is cleared first, so an out-of-range index leaves the host an empty text.
        char* text = static_cast<char*>(ptr);
        *text = 0;
        if (!parameterInRange)
            return 0;
        if (opcode == static_cast<int32_t>(PluginRequest::GetParamLabel))
            getParameterLabel(index, text);
        else if (opcode == static_cast<int32_t>(PluginRequest::GetParamDisplay))
            getParameterDisplay(index, text);
        else
            getParameterName(index, text);
        return 0;
    }
    case PluginRequest::SetSampleRate:
        setSampleRate(opt);
        return 0;
    case PluginRequest::SetBlockSize:
        // Only positive sizes that fit in int32_t reach setBlockSize; others are ignored.
        if (value > 0 && value <= INT32_MAX)
            setBlockSize(static_cast<int32_t>(value));
        return 0;
    case PluginRequest::MainsChanged:
        // Nonzero value resumes processing, zero suspends it.
        if (value)
            resume();
        else
            suspend();
        return 0;
    case PluginRequest::EditGetRect:
        if (!m_editor || !ptr)
            return 0;
        return m_editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case PluginRequest::EditOpen:
        return m_editor && m_editor->open(ptr) ? 1 : 0;
    case PluginRequest::EditClose:
        if (m_editor)
            m_editor->close();
        return 0;
    case PluginRequest::EditIdle:
        if (m_editor)
            m_editor->idle();
        return 0;
    case PluginRequest::GetChunk:
        if (!ptr)
            return 0;
        // index is passed on as a bool, nonzero meaning true.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case PluginRequest::SetChunk:
        // Rejects a negative size, a size beyond int32_t, or a null buffer with a positive size; a
        // null buffer of size 0 still reaches setChunk.
        if (value < 0 || value > INT32_MAX || (!ptr && value > 0))
            return 0;
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    default:
        return 0;
    }
}

intptr_t AudioEffect::dispatchProc(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                   float opt)
{
    // A record without an object, as before construction finishes, answers 0.
    if (!effect || !effect->object)
        return 0;
    return static_cast<AudioEffect*>(effect->object)->dispatcher(opcode, index, value, ptr, opt);
}

void AudioEffect::processProc(AEffect*, float**, float**, int32_t)
{
    // The accumulating process of old hosts is not supported; replacing process is.
}

void AudioEffect::processReplacingProc(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    if (effect && effect->object)
        static_cast<AudioEffect*>(effect->object)->processReplacing(inputs, outputs, frames);
}

void AudioEffect::processDoubleReplacingProc(AEffect* effect, double** inputs, double** outputs,
                                             int32_t frames)
{
    if (effect && effect->object)
        static_cast<AudioEffect*>(effect->object)->processDoubleReplacing(inputs, outputs, frames);
}

void AudioEffect::setParameterProc(AEffect* effect, int32_t index, float value)
{
    if (!effect || !effect->object)
        return;
    AudioEffect* self = static_cast<AudioEffect*>(effect->object);
    // Out-of-range indices are dropped silently, as in setParameterAutomated.
    if (index >= 0 && index < self->m_effect.numParams)
        self->setParameter(index, value);
}

float AudioEffect::getParameterProc(AEffect* effect, int32_t index)
{
    if (!effect || !effect->object)
        return 0;
    AudioEffect* self = static_cast<AudioEffect*>(effect->object);
    // An out-of-range index reads as 0 rather than reaching getParameter.
    if (index < 0 || index >= self->m_effect.numParams)
        return 0;
    return self->getParameter(index);
}

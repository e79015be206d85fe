/*
 * Adds the version 2 opcodes to AudioEffect's request handling and wraps the version 2 host
 * requests. Before calling a virtual, the dispatcher checks the pointer and, for parameter
 * requests, the index, so those overrides never get a null buffer or an index outside
 * 0..numParams-1. It turns bool answers into 1 or 0 and passes every opcode it does not list to
 * AudioEffect::dispatcher. Host services all go through callHost, and resume, getPlugCategory and
 * setProcessPrecision read the flags the derived constructor set.
 */
#include "platform/vst24/AudioEffectX.h"

#include "platform/vst24/AEffEditor.h"

#include <cmath>

using vst24::HostRequest;
using vst24::PluginRequest;

AudioEffectX::AudioEffectX(VstHostCallback host, int32_t programCount, int32_t parameterCount)
    : AudioEffect(host, programCount, parameterCount)
{
}

void AudioEffectX::resume()
{
    // This runs on every resume, so a synth repeats its MIDI request each time the host switches
    // it on; without the IsSynth flag nothing is asked.
    if (m_effect.flags & vst24::EffectFlags::IsSynth)
        wantEvents();
}

vst24::PlugCategory AudioEffectX::getPlugCategory()
{
    // Only the IsSynth flag decides, so a plug-in without it answers Unknown, not Effect.
    return (m_effect.flags & vst24::EffectFlags::IsSynth) ? vst24::PlugCategory::Synth
                                                          : vst24::PlugCategory::Unknown;
}

// Any nonzero precision counts as a request for double: with CanDoubleReplacing unset, 1 gives
// false.
bool AudioEffectX::setProcessPrecision(int32_t precision)
{
    // Single precision always; double only when the effect declared it.
    return precision == 0 || (m_effect.flags & vst24::EffectFlags::CanDoubleReplacing);
}

void AudioEffectX::wantEvents(int32_t filter)
{
    // The filter travels in the value argument; resume uses the default 1.
    callHost(HostRequest::WantMidi, 0, filter);
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    // Only an answer of exactly 1 counts as taken; other nonzero answers give false.
    return callHost(HostRequest::ProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::updateDisplay()
{
    return callHost(HostRequest::UpdateDisplay) != 0;
}

bool AudioEffectX::sizeWindow(int32_t width, int32_t height)
{
    return callHost(HostRequest::SizeWindow, width, height) != 0;
}

bool AudioEffectX::beginEdit(int32_t index)
{
    return callHost(HostRequest::BeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(int32_t index)
{
    return callHost(HostRequest::EndEdit, index) != 0;
}

int32_t AudioEffectX::canHostDo(const char* text)
{
    // Folds the host's answer to 0 or 1, so a host that answers -1 or any value other than 1 reads
    // as 0.
    return callHost(HostRequest::CanDo, 0, 0, const_cast<char*>(text)) == 1 ? 1 : 0;
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (static_cast<PluginRequest>(opcode))
    {
    case PluginRequest::ProcessEvents:
        // A null event list is answered 0 without reaching processEvents.
        return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case PluginRequest::CanBeAutomated:
        // An index out of range answers 0 without asking the override: with 4 parameters, 4 or -1
        // gives 0.
        return index >= 0 && index < m_effect.numParams && canParameterBeAutomated(index) ? 1 : 0;
    case PluginRequest::String2Parameter:
        return index >= 0 && index < m_effect.numParams && ptr &&
                       string2parameter(index, static_cast<char*>(ptr))
                   ? 1
                   : 0;
    case PluginRequest::GetProgramNameIndexed:
        // value is passed as the first argument and index as the second.
        return ptr && getProgramNameIndexed(static_cast<int32_t>(value), index, static_cast<char*>(ptr)) ? 1
                                                                                                         : 0;
    case PluginRequest::GetInputProperties:
        return ptr && getInputProperties(index, static_cast<PinProperties*>(ptr)) ? 1 : 0;
    case PluginRequest::GetOutputProperties:
        return ptr && getOutputProperties(index, static_cast<PinProperties*>(ptr)) ? 1 : 0;
    case PluginRequest::GetPlugCategory:
        // The enum's number is the answer, so a synth replies 2.
        return static_cast<intptr_t>(getPlugCategory());
    case PluginRequest::SetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case PluginRequest::GetEffectName:
        return ptr && getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case PluginRequest::GetVendorString:
        return ptr && getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case PluginRequest::GetProductString:
        return ptr && getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case PluginRequest::GetVendorVersion:
        return getVendorVersion();
    case PluginRequest::VendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case PluginRequest::CanDo:
        return ptr ? canDo(static_cast<char*>(ptr)) : 0;
    case PluginRequest::GetTailSize:
        return getTailSize();
    case PluginRequest::GetParameterProperties:
        return index >= 0 && index < m_effect.numParams && ptr &&
                       getParameterProperties(index, static_cast<ParameterProperties*>(ptr))
                   ? 1
                   : 0;
    case PluginRequest::GetVstVersion:
        return getVstVersion();
    case PluginRequest::EditKeyDown:
    case PluginRequest::EditKeyUp:
    {
        // With no registered editor, key presses are declined with 0.
        if (!m_editor)
            return 0;
        VstKeyCode key;
        // The key arrives spread over three arguments: the character in index, the virtual key in
        // value, the modifier in opt.
        key.character = index;
        // Only the low byte of value is kept: 258 becomes 2.
        key.virt = static_cast<uint8_t>(value);
        // opt is a float, so it is rounded, not truncated: 2.9999 gives 3.
        key.modifier = static_cast<uint8_t>(std::lround(opt));
        // Both opcodes share this case, and the opcode picks the editor callback.
        const bool used = opcode == static_cast<int32_t>(PluginRequest::EditKeyDown)
                              ? m_editor->onKeyDown(key)
                              : m_editor->onKeyUp(key);
        return used ? 1 : 0;
    }
    case PluginRequest::SetEditKnobMode:
        // A missing editor answers 0, as a refusal does.
        return m_editor && m_editor->setKnobMode(static_cast<int32_t>(value)) ? 1 : 0;
    case PluginRequest::GetMidiProgramName:
        return getMidiProgramName(index, static_cast<MidiProgramName*>(ptr));
    case PluginRequest::GetCurrentMidiProgram:
        return getCurrentMidiProgram(index, static_cast<MidiProgramName*>(ptr));
    // These three are answered 0 with no virtual behind them.
    case PluginRequest::GetMidiProgramCategory:
    case PluginRequest::GetMidiKeyName:
    case PluginRequest::GetSpeakerArrangement:
        return 0;
    case PluginRequest::HasMidiProgramsChanged:
        return hasMidiProgramsChanged(index) ? 1 : 0;
    case PluginRequest::BeginSetProgram:
        return beginSetProgram() ? 1 : 0;
    case PluginRequest::EndSetProgram:
        return endSetProgram() ? 1 : 0;
    case PluginRequest::StartProcess:
        return startProcess();
    case PluginRequest::StopProcess:
        return stopProcess();
    case PluginRequest::BeginLoadBank:
        return beginLoadBank(static_cast<PatchChunkInfo*>(ptr));
    case PluginRequest::BeginLoadProgram:
        return beginLoadProgram(static_cast<PatchChunkInfo*>(ptr));
    case PluginRequest::SetProcessPrecision:
        // The precision arrives in value.
        return setProcessPrecision(static_cast<int32_t>(value)) ? 1 : 0;
    case PluginRequest::GetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case PluginRequest::GetNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    default:
        // Every opcode not listed above, the version 1 ones included, goes to the base dispatcher.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

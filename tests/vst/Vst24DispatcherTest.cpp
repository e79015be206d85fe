// The plug-in side of our VST 2.4 layer: what the dispatcher lets through to an effect and what
// it answers by itself.

#include "platform/vst24/AEffEditor.h"
#include "platform/vst24/AudioEffectX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Each request the effect sends to the host, in order; the second test clears it before it counts
// what a resume asks for.
std::vector<int32_t> g_hostRequests;

// Host callback handed to the effect: it records every opcode and answers only the version
// request, with kVstVersion, and every other request with 0.
intptr_t recordingHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    g_hostRequests.push_back(opcode);
    return opcode == static_cast<int32_t>(vst24::HostRequest::Version) ? vst24::kVstVersion : 0;
}

class ProbeEffect : public AudioEffectX
{
public:
    // The test treats 4 as the program count (programs 0 to 3) and 3 as the parameter count
    // (indices 0 to 2), since 4 and 3 are refused while 3 and 2 get through.
    ProbeEffect(bool* deleted) : AudioEffectX(&recordingHost, 4, 3), m_deleted(deleted) {}
    // The flag is how a test sees that Close destroyed the object, because the tests never delete
    // the probe themselves.
    ~ProbeEffect() override { *m_deleted = true; }

    // Each override logs its call, so the test can check that only indices in range ever reach the
    // effect.
    void setProgram(int32_t program) override
    {
        calls.push_back("setProgram " + std::to_string(program));
        AudioEffectX::setProgram(program);
    }
    void setParameter(int32_t index, float) override
    {
        calls.push_back("setParameter " + std::to_string(index));
    }
    float getParameter(int32_t index) override
    {
        calls.push_back("getParameter " + std::to_string(index));
        return 0.5f;
    }
    void getParameterName(int32_t index, char* text) override
    {
        calls.push_back("getParameterName " + std::to_string(index));
        // The name is longer than the limit on purpose, so the test sees it cut to eight
        // characters, "A very l".
        vst24::copyText(text, "A very long parameter name", vst24::kMaxParameterTextLength);
    }

    std::vector<std::string> calls;

private:
    bool* m_deleted;
};

intptr_t dispatch(AEffect* effect, vst24::PluginRequest request, int32_t index = 0, intptr_t value = 0,
                  void* ptr = nullptr, float opt = 0)
{
    return effect->dispatcher(effect, static_cast<int32_t>(request), index, value, ptr, opt);
}

} // namespace

TEST(Vst24Dispatcher, KeepsOutOfRangeIndicesFromTheEffect)
{
    bool deleted = false;
    ProbeEffect* probe = new ProbeEffect(&deleted);
    AEffect* effect = probe->getAeffect();
    EXPECT_EQ(effect->magic, vst24::kEffectMagic);
    EXPECT_EQ(effect->object, probe);

    // -1 lies below the range and 4 one past it, while 1 << 40 keeps only zeros in its low 32
    // bits, so cutting the value to int32 would turn it into the valid program 0; all three must
    // be refused.
    for (intptr_t program : {intptr_t{-1}, intptr_t{4}, intptr_t{1} << 40})
        dispatch(effect, vst24::PluginRequest::SetProgram, 0, program);
    dispatch(effect, vst24::PluginRequest::SetProgram, 0, 3);
    for (int32_t index : {-1, 3, 1 << 30})
    {
        effect->setParameter(effect, index, 0.25f);
        EXPECT_EQ(effect->getParameter(effect, index), 0.0f);
        // Filled beforehand, so a buffer that was left alone can be told from one that was
        // emptied; a refused name request must leave an empty string.
        char text[32] = "untouched";
        dispatch(effect, vst24::PluginRequest::GetParamName, index, 0, text);
        EXPECT_STREQ(text, "");
        EXPECT_EQ(dispatch(effect, vst24::PluginRequest::CanBeAutomated, index), 0);
    }
    effect->setParameter(effect, 2, 0.25f);
    EXPECT_EQ(effect->getParameter(effect, 2), 0.5f);
    char name[32];
    dispatch(effect, vst24::PluginRequest::GetParamName, 1, 0, name);
    EXPECT_STREQ(name, "A very l"); // eight characters at most

    // Only the calls in range appear, in the order they were made; the refused ones never reached
    // an override.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"setProgram 3", "setParameter 2", "getParameter 2",
                                                      "getParameterName 1"}));
    // The answer is 3 because the probe's setProgram passes the call on to
    // AudioEffectX::setProgram.
    EXPECT_EQ(dispatch(effect, vst24::PluginRequest::GetProgram), 3);

    // Close answers 1 and deletes the effect, so neither probe nor effect may be used after it.
    EXPECT_EQ(dispatch(effect, vst24::PluginRequest::Close), 1);
    EXPECT_TRUE(deleted);
}

TEST(Vst24Dispatcher, ResumeOfASynthAsksForMidiAndDefaultsAreHarmless)
{
    bool deleted = false;
    ProbeEffect* probe = new ProbeEffect(&deleted);
    AEffect* effect = probe->getAeffect();
    g_hostRequests.clear();
    dispatch(effect, vst24::PluginRequest::MainsChanged, 0, 1);
    EXPECT_TRUE(g_hostRequests.empty()); // an effect does not
    // After isSynth a resume (MainsChanged with value 1) asks the host for MIDI, which the plain
    // effect above did not.
    probe->isSynth();
    dispatch(effect, vst24::PluginRequest::MainsChanged, 0, 1);
    EXPECT_EQ(g_hostRequests, std::vector<int32_t>{static_cast<int32_t>(vst24::HostRequest::WantMidi)});
    EXPECT_EQ(dispatch(effect, vst24::PluginRequest::GetPlugCategory), 2);
    EXPECT_EQ(dispatch(effect, vst24::PluginRequest::GetVstVersion), 2400);

    // No editor registered: editor requests answer 0; a registered one sets the flag.
    ERect* rect = reinterpret_cast<ERect*>(1);
    // The rectangle pointer starts as a non-null dummy, so an answer that writes nothing is
    // visible.
    EXPECT_EQ(dispatch(effect, vst24::PluginRequest::EditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(effect->flags & vst24::EffectFlags::HasEditor, 0);
    probe->setEditor(new AEffEditor(probe));
    EXPECT_NE(effect->flags & vst24::EffectFlags::HasEditor, 0);
    // With the default editor the request still answers 0 but writes a null rectangle.
    EXPECT_EQ(dispatch(effect, vst24::PluginRequest::EditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);

    // Requests without their buffer, deprecated numbers and unknown numbers answer 0.
    for (int32_t opcode : {5, 6, 7, 8, 23, 25, 29, 45, 47, 48, 51})
        EXPECT_EQ(effect->dispatcher(effect, opcode, 0, 0, nullptr, 0), 0) << opcode;
    for (int32_t opcode : {9, 16, 20, 30, 46, 70, 74, 80, 1000, -3})
        EXPECT_EQ(effect->dispatcher(effect, opcode, 0, 0, nullptr, 0), 0) << opcode;

    // Both channels start at 1, so the default processReplacing shows that it writes silence; it
    // gets no inputs.
    float left[8] = {1, 1, 1, 1, 1, 1, 1, 1}, right[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    float* outputs[2] = {left, right};
    effect->processReplacing(effect, nullptr, outputs, 8);
    EXPECT_EQ(left[7], 0.0f);
    EXPECT_EQ(right[0], 0.0f);

    dispatch(effect, vst24::PluginRequest::Close); // deletes the effect and its editor
    EXPECT_TRUE(deleted);
}

TEST(Vst24Dispatcher, CopyTextCutsAndTerminates)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // Copies four characters and puts the terminator at index 4; buffer[5] still holding 'x' shows
    // nothing further was written.
    vst24::copyText(buffer, "abcdefghij", 4);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(buffer[5], 'x');
    vst24::copyText(buffer, nullptr, 4);
    EXPECT_STREQ(buffer, "");
}

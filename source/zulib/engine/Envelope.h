#pragma once
// The five-stage envelope of a source: delay, attack, decay, sustain, release. Every moving
// sample multiplies the working value by (k + 1), so each segment is exponential; logarithms are
// taken only when a segment starts. Values and times are single precision.

namespace zulib
{

class Envelope
{
public:
    enum Stage : int
    {
        Delay = 0,
        Attack = 1,
        Decay = 2,
        Sustain = 3,
        Release = 4,
        End = 5,
    };

    static constexpr float kThreshold = 0.001f; // where an exponential segment counts as finished

    // Arms the envelope at note-on.
    void start(int delaySamples, float attackTime);
    // Advances one sample and returns the output 0..1.
    float tick(float decayTime, float sustainLevel, float rate);
    // Falls from the current output to the threshold in releaseTime seconds.
    void release(float releaseTime, float rate);
    // The same in 1/50 s, for voices cut by a new note in Solo mode.
    void fastRelease(float rate);

    int stage() const { return m_stage; }
    float value() const { return m_value; }
    int delaySamples() const { return m_delaySamples; }
    float attackTime() const { return m_attackTime; }

private:
    // The attack counts down from 1 and its output is 1 - value; a release starts from the output.
    float releaseStart();
    void finishAttack(float decayTime, float sustainLevel, float rate);

    float m_value = 0;
    float m_multiplier = 0;
    int m_stage = End;
    int m_counter = 0;
    int m_delaySamples = 0;
    float m_attackTime = 0;
};

} // namespace zulib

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
    // Advances one sample and returns the output 0..1. Inline: a holding envelope costs a
    // compare; the moving stages step out of line.
    float tick(float decayTime, float sustainLevel, float rate)
    {
        if (m_stage == Release)
        {
            // Falls until the threshold, or until single precision makes no more progress.
            if (m_value <= kThreshold || moveStalls())
                m_stage = End;
        }
        else if (m_stage != Sustain && m_stage != End)
        {
            step(decayTime, sustainLevel, rate);
        }
        return m_stage == Attack ? 1.0f - m_value : m_value;
    }
    // Advances count samples at once, exactly as count ticks would, and writes level times each
    // tick's output into amplitudes; samples still in the delay get 0. Each moving stage runs
    // as one tight loop, leaving it only where the stage ends. Returns the number of leading
    // samples spent in the delay and sets endedAt to the first sample whose tick found the
    // envelope ended (0 when it had ended before), or -1.
    int render(float level, float* __restrict amplitudes, int count, float decayTime, float sustainLevel,
               float rate, int& endedAt);
    // Falls from the current output to the threshold in releaseTime seconds.
    void release(float releaseTime, float rate);
    // The same in 1/50 s, for voices cut by a new note in Solo mode.
    void fastRelease(float rate);

    int stage() const { return m_stage; }
    // Sustain and end: the value stays as it is until a release.
    bool holds() const { return m_stage == Sustain || m_stage == End; }
    float value() const { return m_value; }
    int delaySamples() const { return m_delaySamples; }
    float attackTime() const { return m_attackTime; }

private:
    // One exponential step, v = (k + 1) x v; true when single precision left v unchanged.
    bool moveStalls()
    {
        const float next = (m_multiplier + 1.0f) * m_value;
        const bool stalled = next == m_value;
        m_value = next;
        return stalled;
    }
    // Delay, attack and decay.
    void step(float decayTime, float sustainLevel, float rate);
    // The attack begins once the delay is over: counting down from 1, or finishing on the next
    // sample when it takes no time.
    void enterAttack(float rate);
    // The samples of one moving exponential stage from sample n on, until the run ends or
    // finished(value) or a step that single precision cannot take ends the stage; amplitudes
    // are level times output(value). Returns the sample where the stage ended, or count.
    template <typename Finished, typename Output>
    int moveStage(int n, float level, float* __restrict amplitudes, int count, Finished finished,
                  Output output);
    // Enters the release from the current output (the attack counts down from 1 and outputs
    // 1 - value), with the multiplier made from ln(threshold / output); below the threshold the
    // envelope ends at once.
    template <typename Multiplier> void enterRelease(Multiplier multiplier);
    void finishAttack(float decayTime, float sustainLevel, float rate);

    float m_value = 0;
    float m_multiplier = 0;
    int m_stage = End;
    // Samples since note-on, counted only during the delay (the one stage that reads it), so a
    // note held for days cannot overflow it.
    int m_counter = 0;
    int m_delaySamples = 0;
    float m_attackTime = 0;
};

} // namespace zulib

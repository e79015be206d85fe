// The wave reader eight samples at a time with AVX2: eight positions in two vectors of four,
// each moved by eight steps per round (wrapped or held lane by lane exactly as the step by step
// reader does), the neighbouring samples of each position gathered together (one 64-bit gather
// per four positions away from the zone's last sample), and the interpolation done with
// the same single-precision operations in the same order. Only the functions of this file are
// compiled for AVX2 (the engine's sources are also built into other libraries with their own
// options), and they are called only when the processor has it. The 32-bit module keeps to the
// portable reader: the emulator its tests run under claims AVX2 but cannot gather.

#include "zulib/engine/Oscillator.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define ORVO_OSCILLATOR_AVX2 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#endif

namespace zulib::oscillator
{

#if ORVO_OSCILLATOR_AVX2

namespace
{

// One 32-bit half (Select picks the upper or the lower ones) of each of eight 64-bit values held
// in two vectors of four, in order: the whole parts or fractions of eight positions, or the first
// or second samples of eight gathered pairs.
template <int Select> __m256i halves(__m256i first, __m256i second)
{
    const __m256 mixed = _mm256_shuffle_ps(_mm256_castsi256_ps(first), _mm256_castsi256_ps(second), Select);
    return _mm256_permute4x64_epi64(_mm256_castps_si256(mixed), _MM_SHUFFLE(3, 1, 2, 0));
}

// Four positions moved by eight steps each: wrapped into the loop or held at the last sample.
template <bool Loop> __m256i move(__m256i lane, __m256i stride, __m256i limit, __m256i lastBefore)
{
    const __m256i next = _mm256_add_epi64(lane, stride);
    const __m256i beyond = _mm256_cmpgt_epi64(next, lastBefore);
    if (Loop)
        return _mm256_sub_epi64(next, _mm256_and_si256(beyond, limit));
    return _mm256_blendv_epi8(next, limit, beyond);
}

template <bool Loop> Phase renderRun(const Zone& zone, Phase phase, const Step& step, float* out, int count)
{
    Zone z = zone;
    z.loop = Loop;
    int n = 0;
    if (count >= 8)
    {
        // The first four positions step by step, the next four four steps on; positions stay
        // below 2^63, so signed compares order them.
        alignas(32) int64_t lanes[4];
        Phase p = phase;
        for (int k = 0; k < 4; ++k)
        {
            lanes[k] = static_cast<int64_t>(p);
            p = advance(z, p, step.one);
        }
        const __m256i limit = _mm256_set1_epi64x(static_cast<int64_t>(z.limit));
        const __m256i lastBefore = _mm256_sub_epi64(limit, _mm256_set1_epi64x(1));
        __m256i first = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
        __m256i second =
            move<Loop>(first, _mm256_set1_epi64x(static_cast<int64_t>(step.four)), limit, lastBefore);
        const __m256i stride = _mm256_set1_epi64x(static_cast<int64_t>(step.eight));
        const __m256i length = _mm256_set1_epi32(static_cast<int32_t>(z.length));
        const __m256i one = _mm256_set1_epi32(1);
        const __m256i beforeLast = _mm256_set1_epi32(static_cast<int32_t>(z.length) - 2);
        const __m256 fractionScale = _mm256_set1_ps(0x1p-31f);
        const __m256 zero = _mm256_setzero_ps();
        for (; n + 8 <= count; n += 8)
        {
            const __m256i i0 = halves<_MM_SHUFFLE(3, 1, 3, 1)>(first, second);
            const __m256i low = halves<_MM_SHUFFLE(2, 0, 2, 0)>(first, second);
            const __m256i next = _mm256_add_epi32(i0, one);
            const __m256i atEnd = _mm256_cmpeq_epi32(next, length);
            const __m256i i1 = Loop ? _mm256_andnot_si256(atEnd, next) : _mm256_blendv_epi8(next, i0, atEnd);
            const __m256 fraction =
                _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(low, 1)), fractionScale);
            __m256 s0, s1;
            if (_mm256_testz_si256(_mm256_cmpgt_epi32(i0, beforeLast), _mm256_set1_epi32(-1)))
            {
                // No position on the last sample: each pair of neighbours is one 64-bit gather.
                const auto* pairs = reinterpret_cast<const long long*>(z.samples);
                const __m256i early = _mm256_i32gather_epi64(pairs, _mm256_castsi256_si128(i0), 4);
                const __m256i late = _mm256_i32gather_epi64(pairs, _mm256_extracti128_si256(i0, 1), 4);
                s0 = _mm256_castsi256_ps(halves<_MM_SHUFFLE(2, 0, 2, 0)>(early, late));
                s1 = _mm256_castsi256_ps(halves<_MM_SHUFFLE(3, 1, 3, 1)>(early, late));
            }
            else
            {
                s0 = _mm256_i32gather_ps(z.samples, i0, 4);
                s1 = _mm256_i32gather_ps(z.samples, i1, 4);
            }
            const __m256 sample =
                _mm256_add_ps(zero, _mm256_add_ps(s0, _mm256_mul_ps(_mm256_sub_ps(s1, s0), fraction)));
            _mm256_storeu_ps(out + n, sample);
            first = move<Loop>(first, stride, limit, lastBefore);
            second = move<Loop>(second, stride, limit, lastBefore);
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), first);
        phase = static_cast<Phase>(lanes[0]);
    }
    for (; n < count; ++n)
    {
        out[n] = read(z, phase);
        phase = advance(z, phase, step.one);
    }
    return phase;
}

} // namespace

Phase renderAvx2(const Zone& zone, Phase phase, const Step& step, float* out, int count)
{
    return zone.loop ? renderRun<true>(zone, phase, step, out, count)
                     : renderRun<false>(zone, phase, step, out, count);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

Phase renderAvx2(const Zone& zone, Phase phase, const Step& step, float* out, int count)
{
    return renderPortable(zone, phase, step, out, count);
}

#endif

} // namespace zulib::oscillator

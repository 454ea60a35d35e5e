/*
 * Detects the processor's vector instruction sets and keeps the switch that lets tests turn wide
 * rows off. Under TQ_WIDE_VECTORS, probe asks the processor through GCC's cpu-support builtins and
 * processorHas probes all four sets on its first call, keeping the answers in function statics;
 * otherwise every set reads false.
 */
#include "core/WideVectors.h"

#include <atomic>

namespace tq {

namespace {

#if defined(TQ_WIDE_VECTORS)
bool probe(WideSet set)
{
    // An AVX-512 set counts only together with the F, BW, VL and AVX2 base that its target
    // attribute compiles for.
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx2");
    switch (set) {
    case WideSet::Shuffle: return __builtin_cpu_supports("ssse3");
    case WideSet::Avx512: return avx512;
    case WideSet::Avx512Vbmi: return avx512 && __builtin_cpu_supports("avx512vbmi");
    case WideSet::Avx512Dq: return avx512 && __builtin_cpu_supports("avx512dq");
    }
    return false;
}
#endif

// Starts true: wide rows are used until allowWideVectors(false) is called.
std::atomic<bool> wideVectors{true};

} // namespace

bool processorHas(WideSet set)
{
#if defined(TQ_WIDE_VECTORS)
    static const bool shuffle = probe(WideSet::Shuffle), avx512 = probe(WideSet::Avx512),
                      vbmi = probe(WideSet::Avx512Vbmi), dq = probe(WideSet::Avx512Dq);
    switch (set) {
    case WideSet::Shuffle: return shuffle;
    case WideSet::Avx512: return avx512;
    case WideSet::Avx512Vbmi: return vbmi;
    case WideSet::Avx512Dq: return dq;
    }
#endif
    (void)set;
    return false;
}

void allowWideVectors(bool allow) { wideVectors.store(allow); }
bool wideVectorsAllowed() { return wideVectors.load(std::memory_order_relaxed); }

} // namespace tq

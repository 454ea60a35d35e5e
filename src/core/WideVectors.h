// The processor's wide vector instructions, set up in one place: which sets
// of them this machine has, the target attributes that let a function use a
// set while the rest of the program is built for any x86-64 processor, and
// the quieting of what GCC reports about its own intrinsic headers.
//
// A row written for a set computes the same bytes as the plain row it
// stands for, and runs only where wideRowsFor says the processor has the set
// and wide rows are allowed (tests switch them off to check the plain rows
// too). Such code is written inside `#if defined(TQ_WIDE_VECTORS)`, between
// TQ_WIDE_CODE_BEGIN and TQ_WIDE_CODE_END, each function marked with the
// target of its set:
//
//   set          instructions                              target
//   Shuffle      SSSE3 byte shuffles (128 bits)            TQ_TARGET_SHUFFLE
//   Avx512       AVX-512 F, BW and VL, and AVX2            TQ_TARGET_AVX512
//                  the same, for loops the compiler        TQ_TARGET_AVX512_WORDS
//                  puts on vectors itself
//   Avx512Vbmi   Avx512 and the VBMI byte permutes         TQ_TARGET_AVX512_VBMI
//   Avx512Dq     Avx512 and the 64-bit multiplies (DQ),    TQ_TARGET_AVX512_DQ
//                  for loops the compiler puts on vectors
#pragma once

#if defined(__x86_64__)
#define TQ_WIDE_VECTORS 1

#include <immintrin.h>

#define TQ_TARGET_SHUFFLE __attribute__((target("ssse3")))
#define TQ_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx2")))
#define TQ_TARGET_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vl,avx2,avx512vbmi")))
#if defined(__clang__)
// Clang (the fuzz build) knows no vector width in a target attribute, and
// drops the whole attribute for it.
#define TQ_TARGET_AVX512_WORDS __attribute__((target("avx512f,avx512bw,avx512vl,avx2")))
#define TQ_TARGET_AVX512_DQ __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx2")))
#else
// Without the preference GCC puts a plain loop on 256-bit vectors even where
// it may use the 512-bit ones.
#define TQ_TARGET_AVX512_WORDS __attribute__((target("avx512f,avx512bw,avx512vl,avx2,prefer-vector-width=512")))
#define TQ_TARGET_AVX512_DQ                                                                                           \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx2,prefer-vector-width=512")))
#endif
#endif

// GCC's intrinsic headers make the lanes they leave undefined from a
// variable initialised with itself. Inlined into a function of ours, GCC 12
// reports each such lane: as uninitialised when optimising for debugging
// (-Og, the sanitizer build), as maybe uninitialised at -O3. Neither is
// about our code, so code on the intrinsics is written between these two,
// and warnings about its own variables stay on everywhere else.
#define TQ_WIDE_CODE_BEGIN                                                                                            \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wuninitialized\"")                             \
        _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define TQ_WIDE_CODE_END _Pragma("GCC diagnostic pop")

namespace tq {

enum class WideSet { Shuffle, Avx512, Avx512Vbmi, Avx512Dq };

// Does the processor have the set? Asked once a set, then remembered; false
// for every set on other processors.
bool processorHas(WideSet set);

// Rows written for wide vector instructions are allowed unless switched off.
void allowWideVectors(bool allow);
bool wideVectorsAllowed();

// Are the rows written for the set to be used: does the processor have it,
// and are wide rows allowed?
inline bool wideRowsFor(WideSet set) { return processorHas(set) && wideVectorsAllowed(); }

} // namespace tq

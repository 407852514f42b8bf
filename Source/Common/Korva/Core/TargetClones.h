#pragma once

// KORVA_TARGET_CLONES builds a function twice, for x86-64-v3 (AVX2 with FMA,
// LZCNT and BMI2 as one clone: listing "avx2" and "fma" apart would make two)
// and for the baseline instruction set; the loader picks the one the
// processor runs.
//
// Under ThreadSanitizer it builds one: the loader runs the clone resolver
// before the sanitizer's runtime is up, and the instrumented resolver
// crashes. gcc says so with __SANITIZE_THREAD__, clang with __has_feature.
#if defined(__SANITIZE_THREAD__)
#define KORVA_SINGLE_TARGET_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KORVA_SINGLE_TARGET_BUILD 1
#endif
#endif

#if defined(KORVA_SINGLE_TARGET_BUILD) || !defined(__x86_64__)
#define KORVA_TARGET_CLONES
#else
#define KORVA_TARGET_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#endif

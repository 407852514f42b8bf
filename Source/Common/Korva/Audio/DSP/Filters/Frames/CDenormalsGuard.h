#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace Korva::Audio::DSP::Filters {

// Flushes denormal results and inputs to zero for the scope of one block on
// the processing thread, and restores the caller's setting after it. The
// effects' own flush keeps their recursive state clean; this keeps the
// products inside the recursion (a tiny state times a small coefficient)
// off the slow denormal path of the processor.
class CDenormalsGuard
{
public:
#if defined(__SSE__) || defined(__x86_64__)
  CDenormalsGuard() : m_saved(_mm_getcsr()) { _mm_setcsr(m_saved | kFlushToZero | kDenormalsAreZero); }
  ~CDenormalsGuard() { _mm_setcsr(m_saved); }
#elif defined(__aarch64__)
  CDenormalsGuard()
  {
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(m_saved));
    const unsigned long long flushing = m_saved | (1ull << 24);
    __asm__ __volatile__("msr fpcr, %0" : : "r"(flushing));
  }
  ~CDenormalsGuard() { __asm__ __volatile__("msr fpcr, %0" : : "r"(m_saved)); }
#else
  CDenormalsGuard() = default;
#endif
  CDenormalsGuard(const CDenormalsGuard&) = delete;
  CDenormalsGuard& operator=(const CDenormalsGuard&) = delete;

private:
#if defined(__SSE__) || defined(__x86_64__)
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x0040;
  unsigned m_saved;
#elif defined(__aarch64__)
  unsigned long long m_saved = 0;
#endif
};

} // namespace Korva::Audio::DSP::Filters

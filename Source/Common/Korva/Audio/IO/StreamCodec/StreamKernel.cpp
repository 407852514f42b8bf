#include <Korva/Audio/IO/StreamCodec/StreamKernel.h>

namespace Korva::Audio::DSP {

EStreamKernel FastestStreamKernel()
{
#if defined(__x86_64__)
  // The runtime's start-up check covers the system's saving of the 256-bit
  // registers as well as the processor's instructions.
  if (__builtin_cpu_supports("avx2"))
    return EStreamKernel::Vector;
#endif
  return EStreamKernel::Plain;
}

} // namespace Korva::Audio::DSP

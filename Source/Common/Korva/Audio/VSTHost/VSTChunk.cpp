/*
 * Lends the plug-in a zero-terminated copy of a state chunk for the length of one dispatcher call.
 */
#include "Korva/Audio/VSTHost/VSTChunk.h"

#include "Platform/VST2/VST2Interface.h"

#include <cstring>
#include <memory>

namespace Korva::Audio::VSTHost {

intptr_t HandChunkToPlugin(VST2::AEffect* effect, bool program, const void* data, size_t size)
{
  // This upper bound keeps size + 1 from wrapping and size within intptr_t.
  if (effect == nullptr || data == nullptr || size == 0 || size >= static_cast<size_t>(INTPTR_MAX))
    return 0;
  std::unique_ptr<char[]> padded(new char[size + 1]);
  std::memcpy(padded.get(), data, size);
  padded[size] = '\0';
  return effect->dispatcher(effect, VST2::effSetChunk, program ? 1 : 0, static_cast<intptr_t>(size), padded.get(),
                            0.0f);
}

} // namespace Korva::Audio::VSTHost

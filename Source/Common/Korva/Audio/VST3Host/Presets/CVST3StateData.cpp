/*
 * Copies the saved state's keys from a stream into the record, tolerating an absent controller
 * chunk.
 */
#include "Korva/Audio/VST3Host/Presets/CVST3StateData.h"

#include "Korva/Serialization/Streams/IReadDataStream.h"

namespace Korva::Audio::VST3Host {
bool CVST3StateData::ReadKeys(const Serialization::IReadDataStream& stream)
{
  // Separate results keep && from skipping the later copies when a key is missing.
  const bool hasVersion = CopyInt(stream, "version");
  const bool hasBypass = CopyBool(stream, "bypassed");
  const bool hasChunk = CopyBytes(stream, "chunk");
  (void)CopyBytes(stream, "controllerChunk");
  return hasVersion && hasBypass && hasChunk;
}
} // namespace Korva::Audio::VST3Host

/*
 * Copies the state keys one by one into the record, without short-circuiting, so a missing key
 * does not keep the later ones from being read.
 */
#include "Korva/Audio/VST3Host/CVST3StateData.h"

#include "Korva/Serialization/IReadDataStream.h"

namespace Korva::Audio::VST3Host {
bool CVST3StateData::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const bool hasVersion = CopyInt(stream, "version");
  const bool hasBypass = CopyBool(stream, "bypassed");
  const bool hasChunk = CopyBytes(stream, "chunk");
  (void)CopyBytes(stream, "controllerChunk");
  return (hasVersion && hasBypass && hasChunk) || stream.IsIncremental();
}
} // namespace Korva::Audio::VST3Host

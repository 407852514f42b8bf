#include "Korva/Audio/AUHost/CAUStateData.h"

namespace Korva::Audio::AUHost {
bool CAUStateData::ReadKeys(const Serialization::IReadDataStream& stream)
{
  bool complete = CopyInt(stream, "version");
  complete = CopyBool(stream, "bypassed") && complete;
  complete = CopyInt(stream, "auId.type") && complete;
  complete = CopyInt(stream, "auId.subType") && complete;
  complete = CopyInt(stream, "auId.manufacturer") && complete;
  // A unit may have no class info to give: the chunk is optional.
  (void)CopyBytes(stream, "chunk");
  return complete;
}
} // namespace Korva::Audio::AUHost

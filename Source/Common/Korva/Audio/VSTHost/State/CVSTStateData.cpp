#include "Korva/Audio/VSTHost/State/CVSTStateData.h"

#include "Korva/Serialization/Streams/IReadDataStream.h"

#include <string>

namespace Korva::Audio::VSTHost {

namespace {

// Parameter keys are read while they follow each other; a record names at
// most this many (a hostile one cannot make the reader loop for ever).
constexpr int kMaxParameterKeys = 1 << 20;

} // namespace

bool CVSTStateData::ReadKeys(const Serialization::IReadDataStream& stream)
{
  bool complete = CopyInt(stream, "version");
  // A record without a version (an incremental one that keeps it, or an
  // old one) counts as version 2.
  int version = 2;
  (void)m_data.ReadInt("version", version);
  complete = CopyBool(stream, "bypassed") && complete;
  complete = CopyInt(stream, "uniqueID") && complete;
  const bool hasChunk = CopyBytes(stream, "chunk");
  if (version > 1)
  {
    complete = CopyInt(stream, "programNumber") && complete;
    complete = CopyText(stream, "programName") && complete;
  }
  if (!hasChunk)
    for (int i = 0; i < kMaxParameterKeys; ++i)
      if (!CopyDouble(stream, ("p" + std::to_string(i)).c_str()))
        break;
  return complete;
}

} // namespace Korva::Audio::VSTHost

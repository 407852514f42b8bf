#include "Korva/Audio/VSTHost/CVSTStateData.h"

#include "Korva/Serialization/IReadDataStream.h"

#include <string>

namespace Korva::Audio::VSTHost {

namespace {

// Parameter keys are read while they follow each other; a record names at
// most this many (a hostile one cannot make the reader loop for ever).
constexpr int kMaxParameterKeys = 1 << 20;

} // namespace

bool CVSTStateData::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // A complete stream replaces the record. Keys it does not name must not
  // outlive an earlier read: parameters past its last one, the program of a
  // version 1 record, parameters beside a chunk (the reader falls back from
  // the plug-in's own key to "plugin" on the same record).
  if (!stream.IsIncremental())
    m_data.Clear();
  int storedVersion = 2;
  (void)m_data.ReadInt("version", storedVersion);
  const bool hasVersion = CopyInt(stream, "version");
  int version = storedVersion;
  (void)m_data.ReadInt("version", version);
  bool complete = hasVersion;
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
  return complete || stream.IsIncremental();
}

} // namespace Korva::Audio::VSTHost

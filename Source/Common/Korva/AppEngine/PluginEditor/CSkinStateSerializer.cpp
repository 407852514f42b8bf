/*
 * Writes and reads the skin record directly on the caller's model state, which must outlive the
 * serializer.
 */
#include "Korva/AppEngine/PluginEditor/CSkinStateSerializer.h"

#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

namespace Korva::Audio::Plugin {

bool CSkinStateSerializer::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  // The results are kept in variables because joining the two calls with && would skip the state
  // whenever the version failed.
  const bool versionWritten = stream.WriteInt("version", kVersion);
  const bool stateWritten = stream.WriteObject("state", m_state);
  return versionWritten && stateWritten;
}

bool CSkinStateSerializer::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  if (stream.ReadObject("state", m_state))
    return true;
  if (stream.IsIncremental())
    return true;
  m_state.Clear();
  return false;
}

} // namespace Korva::Audio::Plugin

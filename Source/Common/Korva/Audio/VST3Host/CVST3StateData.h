#pragma once

#include "Korva/Serialization/CMemDataObject.h"
#include "Korva/Serialization/ISerializable.h"

namespace Korva::Audio::VST3Host {
// The state record of a VST3 plug-in that is not loaded (it failed to open,
// or the document was read without loading), kept key by key so that the
// document is written back with exactly what it was read with.
class CVST3StateData : public virtual Serialization::ISerializable
{
public:
  CVST3StateData() = default;
  CVST3StateData(const CVST3StateData& source) : m_data(source.m_data) {}
  CVST3StateData& operator=(const CVST3StateData&) = delete;
  ~CVST3StateData() override = default;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // "version", "bypassed", "chunk" and "controllerChunk"; an absent key is
  // removed unless the stream is incremental. True when the first three
  // were there, else the stream's incremental flag.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  Serialization::CMemDataObject& GetData() { return m_data; }

private:
  Serialization::CMemDataObject m_data;
};
} // namespace Korva::Audio::VST3Host

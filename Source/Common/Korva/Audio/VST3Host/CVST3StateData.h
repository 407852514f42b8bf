#pragma once

#include "Korva/Audio/PluginHost/CPluginStateRecord.h"

namespace Korva::Audio::VST3Host {
// The kept state record of a VST3 plug-in that is not loaded.
class CVST3StateData : public PluginHost::CPluginStateRecord
{
public:
  // "version", "bypassed", "chunk" and "controllerChunk"; an absent key is
  // removed unless the stream is incremental. True when the first three
  // were there, else the stream's incremental flag.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
};
} // namespace Korva::Audio::VST3Host

#pragma once

#include "Korva/Audio/PluginHost/Values/CPluginStateRecord.h"

namespace Korva::Audio::VST3Host {
// The kept state record of a VST3 plug-in that is not loaded.
class CVST3StateData : public PluginHost::CPluginStateRecord
{
protected:
  // "version", "bypassed", "chunk" and "controllerChunk"; true when the
  // first three were there.
  bool ReadKeys(const Serialization::IReadDataStream& stream) override;
};
} // namespace Korva::Audio::VST3Host

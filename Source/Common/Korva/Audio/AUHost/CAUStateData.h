#pragma once

#include "Korva/Audio/PluginHost/Values/CPluginStateRecord.h"

namespace Korva::Audio::AUHost {
// A hosted unit's state while no unit is loaded: the adapter's keys
// ("version", "bypassed", the three component codes, "chunk"), kept as read
// so that the document is written back with exactly what it came with.
class CAUStateData final : public PluginHost::CPluginStateRecord
{
protected:
  bool ReadKeys(const Serialization::IReadDataStream& stream) override;
};
} // namespace Korva::Audio::AUHost

#pragma once

#include "Korva/Audio/PluginHost/CPluginStateRecord.h"

namespace Korva::Audio::VSTHost {

// The kept state record of a VST2 plug-in that is not loaded.
class CVSTStateData : public PluginHost::CPluginStateRecord
{
public:
  // The keys of the plug-in state record; an absent key is removed unless
  // the stream is incremental.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
};

} // namespace Korva::Audio::VSTHost

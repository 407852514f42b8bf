#pragma once

#include "Korva/Audio/PluginHost/Values/CPluginStateRecord.h"

namespace Korva::Audio::VSTHost {

// The kept state record of a VST2 plug-in that is not loaded.
class CVSTStateData : public PluginHost::CPluginStateRecord
{
protected:
  // "version", "bypassed", "uniqueID", then the chunk or the parameters
  // "p0", "p1"... as long as they follow each other, and from version 2 on
  // the program's number and name.
  bool ReadKeys(const Serialization::IReadDataStream& stream) override;
};

} // namespace Korva::Audio::VSTHost

#pragma once

#include "Korva/DataModel/IConstObjectInfo.h"

namespace Korva::Audio::DSP {

// One bus of an I/O configuration (main input, side chain, auxiliary
// outputs); its name is the info's name.
class IBusInfo : public virtual DataModel::IConstObjectInfo
{
public:
  // Index of the bus's first channel among the configuration's channels of
  // its direction.
  virtual int GetFirstChannel() const = 0;
  virtual int GetChannelsCount() const = 0;
};

// One input or output channel: a name, a description and metadata.
class IInputInfo : public virtual DataModel::IConstObjectInfo
{};

class IOutputInfo : public virtual DataModel::IConstObjectInfo
{};

} // namespace Korva::Audio::DSP

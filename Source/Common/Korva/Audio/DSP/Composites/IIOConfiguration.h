#pragma once

#include "Korva/Audio/DSP/Composites/IBusInfo.h"
#include "Korva/Containers/IConstVector.h"

namespace Korva::Audio::DSP {

// A named channel layout: input and output channels, grouped into buses.
// The number of input channels is the count of the inputs vector.
class IIOConfiguration : public virtual DataModel::IConstObjectInfo
{
public:
  virtual const Containers::IConstVector<IInputInfo>& GetInputsInfo() const = 0;
  virtual const Containers::IConstVector<IOutputInfo>& GetOutputsInfo() const = 0;
  virtual const Containers::IConstVector<IBusInfo>& GetInputBusesInfo() const = 0;
  virtual const Containers::IConstVector<IBusInfo>& GetOutputBusesInfo() const = 0;
};

// The layouts a processing object offers: it is itself the main
// configuration, with an ordered list of alternatives. A configuration is
// identified everywhere by its index in that list, -1 for the main one.
class IProcessInfo : public virtual IIOConfiguration
{
public:
  virtual const Containers::IConstVector<IIOConfiguration>& GetIOConfigurations() const = 0;
  virtual int GetDefaultIOConfigurationIndex() const = 0;
};

} // namespace Korva::Audio::DSP

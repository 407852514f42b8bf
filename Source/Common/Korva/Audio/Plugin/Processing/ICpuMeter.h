#pragma once

namespace Korva::Audio::Plugin {

// The DSP load of a plug-in: 1.0 is a block that took as long as it lasts.
class ICpuMeter
{
public:
  // The smoothed load of the last blocks.
  virtual double GetLoad() = 0;
  // The held peak of the load.
  virtual double GetMaxLoad() = 0;
  virtual ~ICpuMeter() = default;
};

} // namespace Korva::Audio::Plugin

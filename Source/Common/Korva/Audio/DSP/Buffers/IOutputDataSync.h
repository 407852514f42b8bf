#pragma once

namespace Korva::Audio::DSP {

// Decides after which blocks a filter's outputs (meters, output parameters,
// curves) are refreshed: every so many samples, not every block.
class IOutputDataSync
{
public:
  virtual bool IsOutputDue() const = 0;
  // Acknowledges a refresh; without restart the samples beyond the due point
  // count towards the next one.
  virtual void ClearOutputDue(bool restart) = 0;
  // Refreshes per second.
  virtual void SetRefreshRate(double rate) = 0;
  virtual double GetRefreshRate() const = 0;
  virtual ~IOutputDataSync() = default;
};

} // namespace Korva::Audio::DSP

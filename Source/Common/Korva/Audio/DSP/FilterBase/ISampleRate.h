#pragma once

namespace Korva::Audio::DSP {

// A value that follows the processing sample rate: the hosting code sets the
// rate on every custom property value that offers this facet whenever the
// rate differs from the value's.
class ISampleRate
{
public:
  static const char* GetInterfaceId() { return "{574C8AD2-6323-4f69-8F26-2E156B5F914C}"; }
  static const char* GetInterfaceName() { return "ISampleRate"; }

  virtual void SetSampleRate(double sampleRate) = 0;
  virtual double GetSampleRate() const = 0;
  virtual ~ISampleRate() = default;
};

} // namespace Korva::Audio::DSP

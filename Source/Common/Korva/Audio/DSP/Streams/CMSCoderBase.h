#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"

namespace Korva::Audio::DSP::Filters {

// What the mid/side encoder and decoder share: no parameters, one fixed
// stereo layout and single-precision per-sample processing. A new instance
// processes without Initialize. Inputs and outputs may be the same streams:
// a whole frame is read before it is written.
class CMSCoderBase : public CBaseCoreDSPFilter
{
public:
  CMSCoderBase();
  CMSCoderBase(const CMSCoderBase& source);

  const IProcessInfo& GetProcessInfo() const override;
  void DoProcess(const FilterProcessRecord& record) override;

protected:
  static constexpr int kChannels = 2;

  virtual void TransformBlock(int samplesCount) = 0;

  CPerSampleIO<float> m_io;
};

} // namespace Korva::Audio::DSP::Filters

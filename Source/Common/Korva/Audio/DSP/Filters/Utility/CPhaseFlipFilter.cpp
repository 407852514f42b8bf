/*
 * Flips polarity in two passes: the inputs are copied to the outputs, which are then negated in
 * place.
 */
#include "Korva/Audio/DSP/Filters/Utility/CPhaseFlipFilter.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"

#include <algorithm>

namespace Korva::Audio::DSP::Filters {

// A negative count becomes zero channels.
CPhaseFlipFilter::CPhaseFlipFilter(int channelsCount) : m_processInfo(std::max(channelsCount, 0)) {}

CPhaseFlipFilter::CPhaseFlipFilter(const CPhaseFlipFilter& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_processInfo(source.m_processInfo)
{}

const IConstFilterProductInfo& CPhaseFlipFilter::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Phase Flip", "1.0", "(c) Vantrel Audio");
  return info;
}

void CPhaseFlipFilter::DoProcess(const FilterProcessRecord& record)
{
  // With either set missing, nothing is written.
  if (record.inputs == nullptr || record.outputs == nullptr)
    return;
  CopyStreams(*record.inputs, *record.outputs, record.samplesCount);
  // Runs after the copy, so separate input streams keep their samples: 0.5 stays 0.5 there and
  // becomes -0.5 here.
  NegateStreams(*record.outputs, record.samplesCount);
}

} // namespace Korva::Audio::DSP::Filters

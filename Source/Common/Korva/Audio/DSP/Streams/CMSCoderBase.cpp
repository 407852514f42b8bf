/*
 * Runs a block in order: bind the streams, transform each frame in the derived class, then apply
 * the end values.
 */
#include "Korva/Audio/DSP/Streams/CMSCoderBase.h"

#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"

namespace Korva::Audio::DSP::Filters {

CMSCoderBase::CMSCoderBase() : m_io(PerSampleIOConfig{kChannels, kChannels, 0}) {}

CMSCoderBase::CMSCoderBase(const CMSCoderBase& source) : IFilter(), CBaseCoreDSPFilter(), m_io(source.m_io) {}

const IProcessInfo& CMSCoderBase::GetProcessInfo() const
{
  static const CProcessInfo info(kChannels, kChannels);
  return info;
}

void CMSCoderBase::DoProcess(const FilterProcessRecord& record)
{
  // With fewer than two inputs or outputs, the block ends here and its outputs stay unwritten.
  if (!m_io.BeginBlock(*this, record))
    return;
  TransformBlock(record.samplesCount);
  m_io.EndBlock(*this, record);
}

} // namespace Korva::Audio::DSP::Filters

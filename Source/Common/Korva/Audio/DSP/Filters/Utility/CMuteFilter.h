/*
 * Declares a filter whose only state of its own is the channel configuration, set at construction
 * and passed to each clone.
 */
#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"

namespace Korva::Audio::DSP::Filters {

// Silences its outputs; never reads its inputs.
class CMuteFilter : public CBaseCoreDSPFilter
{
public:
  explicit CMuteFilter(int channelsCount) : m_processInfo(channelsCount) {}
  // IFilter is a virtual base, so the most derived class has to construct it itself and names it
  // here.
  CMuteFilter(const CMuteFilter& source) : IFilter(), CBaseCoreDSPFilter(source), m_processInfo(source.m_processInfo)
  {}

  IFilter* Clone() const override { return new CMuteFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  void DoProcess(const FilterProcessRecord& record) override;

private:
  CProcessInfo m_processInfo;
};

} // namespace Korva::Audio::DSP::Filters

#pragma once

#include "Korva/Audio/DSP/Composites/CIOConfiguration.h"

namespace Korva::Audio::DSP {

// The layouts a filter or hosted plug-in offers: a main configuration and an
// ordered list of alternatives. Built once by its owner, then only read.
class CProcessInfo : public CIOConfiguration, public virtual IProcessInfo
{
public:
  using CConfigurations = TCollection<CIOConfiguration, IIOConfiguration>;
  struct InputOnly
  {};

  // Unnamed, no channels, no alternatives.
  CProcessInfo();
  // "Main" with N inputs and N outputs, then k x k for k = 1 to N.
  explicit CProcessInfo(int channelsCount);
  // "Main" with N inputs and no outputs, then k x 0 for k = 1 to N.
  CProcessInfo(InputOnly, int inputsCount);
  // "Main" alone.
  CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputInfos = nullptr,
               const COutputInfo* outputInfos = nullptr);
  // Copies of the configurations; "Main" takes the largest counts, unnamed
  // channels and no buses.
  CProcessInfo(int configurationsCount, const CIOConfiguration* configurations, int defaultIndex);
  explicit CProcessInfo(const IProcessInfo& source);
  CProcessInfo(const CProcessInfo& source);
  CProcessInfo& operator=(const CProcessInfo& source);
  ~CProcessInfo() override = default;

  const Containers::IConstVector<IIOConfiguration>& GetIOConfigurations() const override { return m_configurations; }
  int GetDefaultIOConfigurationIndex() const override { return m_defaultIndex; }

  CConfigurations& GetConfigurations() { return m_configurations; }
  void SetDefaultIOConfigurationIndex(int index) { m_defaultIndex = index; }

  // The main configuration takes the largest counts of the list; existing
  // channel infos stay, buses are not touched.
  void UpdateMainChannelCounts();
  // The main configuration takes the buses of the listed configurations with
  // the most buses.
  void UpdateMainBuses();

private:
  void CopyProcessInfo(const IProcessInfo& source);

  CConfigurations m_configurations;
  int m_defaultIndex = -1;
};

} // namespace Korva::Audio::DSP

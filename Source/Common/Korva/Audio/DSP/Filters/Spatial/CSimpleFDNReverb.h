#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/Spatial/CFDNNetwork.h"

namespace Korva::Audio::DSP::Filters {

// The algorithmic reverb: a feedback delay network of 4 to 32 lines
// ("Density") whose sound decays by 60 dB in "Length" seconds, damped by
// "Hi-Cut" and "Lo-Cut", fed by early reflections and a pre-delay, with
// "Reflectivity" setting how evenly the lines decay and "Dry" and "Wet" the
// mix.
class CSimpleFDNReverb : public CBaseCoreDSPFilter
{
public:
  enum EParam
  {
    kDensity = 0,
    kPreDelay,
    kLength,
    kReflectivity,
    kLoCut,
    kHiCut,
    kDry,
    kWet,
    kSpillover,
    kParamsCount
  };

  explicit CSimpleFDNReverb(int channels);
  CSimpleFDNReverb(const CSimpleFDNReverb& source) = default;

  IFilter* Clone() const override { return new CSimpleFDNReverb(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  bool IsSpilloverEnabled() const override { return m_spillover; }

  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override { m_network.Clear(); }
  void DoProcess(const FilterProcessRecord& record) override;

  const CFDNNetwork& GetNetwork() const { return m_network; }

private:
  // Density index, pre-delay and length in samples, reflectivity, cuts in
  // radians per sample, dry and wet as fractions.
  struct Record
  {
    double density = 0.0;
    CFDNNetwork::Settings settings;
  };
  static constexpr int kMaxOrders = 2;

  bool TakeRecord(const Containers::IConstValueVector<double>& values, Record& record) const;
  void RefreshNetwork();
  void ProcessFrame(double* frame);

  CPerSampleIO<double> m_io;
  CProcessInfo m_processInfo;
  Record m_records[kMaxOrders + 1];
  int m_orders = 0;
  double m_radiansPerHertz = 1.0;
  CFDNNetwork m_network;
  bool m_spillover = false;
};

} // namespace Korva::Audio::DSP::Filters

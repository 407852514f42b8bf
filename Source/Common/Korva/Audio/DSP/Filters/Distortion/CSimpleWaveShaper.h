#pragma once

#include "Korva/Audio/DSP/Algorithm/COversampler.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Functions/CWaveShapingFunction.h"

namespace Korva::Audio::DSP::Filters {

// Distortion through a static odd transfer curve ("Saturate", "Clip",
// "Freak Out") with soft knees, input drive, rectification of the negative
// half and a dry/wet blend inside the curve, run at two or four times the
// sample rate so the harmonics it makes alias less.
class CSimpleWaveShaper : public CBaseCoreDSPFilter
{
public:
  // The curve applied to one sample.
  class CTransferFunction
  {
  public:
    virtual ~CTransferFunction() = default;
    virtual double Evaluate(double x) const;

    // From the parameter values: shape, softness %, rectify %, drive, mix %.
    void Rebuild(const double* values);

    Functions::CWaveShapingFunction curve;
    double negativeScale = 1.0;
    double mix = 1.0;
    int channelsCount = 0;
  };

  explicit CSimpleWaveShaper(int channelsCount);
  CSimpleWaveShaper(const CSimpleWaveShaper& source);
  ~CSimpleWaveShaper() override = default;

  IFilter* Clone() const override { return new CSimpleWaveShaper(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

  const CTransferFunction& GetTransferFunction() const { return m_transfer; }
  int GetOversamplingStages() const { return m_activeStages; }

private:
  CPerSampleIO<double> m_io;
  CProcessInfo m_processInfo;
  Algorithm::COversampler m_oversampler;
  double m_values[5] = {1.0, 100.0, 0.0, 0.0, 100.0};
  CParamsRamp m_ramp;
  CTransferFunction m_transfer;
  int m_activeStages = 0;
};

} // namespace Korva::Audio::DSP::Filters

#pragma once

#include "Korva/Audio/DSP/Filters/Modulation/CModulationLFOs.h"
#include "Korva/Audio/DSP/Filters/Modulation/TLFOEffect.h"

namespace Korva::Audio::DSP::Filters {

// The tremolo's values: the LFO effect's, with Depth' = Depth / 200.
struct TremoloValues : LFOEffectValues
{};

// The tremolo: every channel is multiplied by g^2, g moved by a sine LFO
// between 1 and 1 - 2 "Depth" (so "Depth" 50 % reaches -12 dB), free
// running or locked to the host's song position. "Spread" offsets the
// channels' phases, "Dephase" moves the locked phase; "LFO" shows the
// modulation.
class CSimpleTremolo : public TLFOEffect<CSimpleTremolo, TremoloValues>
{
public:
  struct Config
  {
    int channels = 2;
  };

  enum EParam
  {
    kDepth = 0,
    kRate,
    kSyncRate,
    kSpread,
    kSync,
    kDephase,
    kGain,
    kParamsCount
  };

  explicit CSimpleTremolo(const Config& config);
  CSimpleTremolo(const CSimpleTremolo& source) = default;

  IFilter* Clone() const override { return new CSimpleTremolo(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  void OnSkipSamples(int samples) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;


private:
  friend TModulationEffect<CSimpleTremolo, TremoloValues>;

  void UpdateModulation() { UpdateLFOs(); }
  bool TakeRecord(const Containers::IConstValueVector<double>& values, TremoloValues& record) const;
  void ProcessFrame(double* frame);

};

} // namespace Korva::Audio::DSP::Filters

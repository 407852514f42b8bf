#pragma once

#include "Korva/Audio/DSP/Filters/Modulation/CModulationLFOs.h"
#include "Korva/Audio/DSP/Filters/Modulation/TLFOEffect.h"

#include <array>
#include <vector>

namespace Korva::Audio::DSP::Filters {

// The phaser's values: the LFO effect's (Depth' as a fraction),
// Intensity' = Intensity x 0.32 sections and the fractions of Feedback and
// Dry-Wet.
struct PhaserValues : LFOEffectValues
{
  double intensity = 0.0;
  double feedback = 0.0;
  double dryWet = 0.0;

  void Advance(const PhaserValues& increments)
  {
    LFOEffectValues::Advance(increments);
    intensity += increments.intensity;
    feedback += increments.feedback;
    dryWet += increments.dryWet;
  }
};

// The phaser: per channel a chain of up to 32 first-order all-pass sections
// whose common coefficient an LFO sweeps, a fractional last section so that
// "Intensity" moves smoothly between section counts, feedback from the
// chain's output to its input (its loop gain held below 1), a dry/wet mix and
// an output gain.
class CSimplePhaser : public TLFOEffect<CSimplePhaser, PhaserValues>
{
public:
  struct Config
  {
    int channels = 2;
  };

  enum EParam
  {
    kIntensity = 0,
    kDepth,
    kRate,
    kSyncRate,
    kSpread,
    kFeedback,
    kDryWet,
    kSync,
    kDephase,
    kGain,
    kParamsCount
  };

  static constexpr int kMaxSections = 32;

  explicit CSimplePhaser(const Config& config);
  CSimplePhaser(const CSimplePhaser& source) = default;

  IFilter* Clone() const override { return new CSimplePhaser(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  void OnSkipSamples(int samples) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;


private:
  friend TModulationEffect<CSimplePhaser, PhaserValues>;

  struct Chain
  {
    int sections = 0;
    double fraction = 0.0;
    double lastOutput = 0.0;
    std::array<double, kMaxSections + 1> inputs{};
    std::array<double, kMaxSections + 1> outputs{};
  };

  bool TakeRecord(const Containers::IConstValueVector<double>& values, PhaserValues& record) const;
  void UpdateModulation();
  void ClearChains();
  void ProcessFrame(double* frame);

  std::vector<Chain> m_chains;
};

} // namespace Korva::Audio::DSP::Filters

#pragma once

#include "Korva/Audio/DSP/Algorithm/CFusedBiquadCascade.h"
#include "Korva/Audio/DSP/Composites/CFilterChain.h"
#include "Korva/Audio/DSP/Composites/CFilterStereoSelector.h"
#include "Korva/Audio/DSP/Filters/EQ/BiquadFilterEffects.h"
#include "Korva/Audio/DSP/Filters/EQ/CButterworthFilter.h"
#include "Korva/Audio/DSP/Filters/Files/CConvolver.h"
#include "Korva/Audio/DSP/Filters/Utility/CGain.h"
#include "Korva/Audio/DSP/Filters/Analysis/CSpectrumAnalyzer.h"
#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"
#include "Korva/Math/Compositions/CFunctionsComposition.h"
#include "Korva/Math/Compositions/TFunctionsOperation.h"

#include <array>
#include <memory>
#include <vector>

namespace Korva::Audio::DSP::Filters {

// The parametric equaliser "EQ": a chain of a low cut, a low shelf, P peaking
// bands, a high shelf, a high cut, an output gain and optionally a spectrum
// analyser. Each band is bypassed while its slope or gain is 0. "EQ Curve" is
// 20 log10 of the product of the stages' linear responses (the convolver's
// spectrum among them); with channel
// modes each band can run on all channels, left, right, mid or side, and four
// more curves show the bands of each mode.
//
// A block with steady parameters runs the bands' sections fused, every
// sample through all of them in one pass (CFusedBiquadCascade), and the
// stages after the bands through the chain. The chain runs every stage
// itself while a parameter ramps, a band's bypass crossfades or a bypassed
// band still rings, with channel modes, and for streams the fused pass
// cannot take; the stages keep their histories either way, so the two
// roads hand over sample for sample.
//
// Threads are the
// chain's: SetProperties and processing on the audio thread, UpdateOutputData
// on the output-refresh thread.
class CSimpleEQ : public CFilterChain
{
public:
  struct Create
  {
    int channelsCount = 8;
    int bandsCount = 3;
    // A convolver stage after the gain, its spectrum in "EQ Curve".
    bool convolver = true;
    bool analysis = true;
    bool channelModes = false;
  };

  explicit CSimpleEQ(const Create& create);
  CSimpleEQ& operator=(const CSimpleEQ&) = delete;
  ~CSimpleEQ() override = default;

  IFilter* Clone() const override { return new CSimpleEQ(*this); }
  void Initialize(const FilterInitRecord& record, double sampleRate) override;
  void SetProperties(const IConstFilterProperties& properties) override;
  void Process(const FilterProcessRecord& record) override;
  bool ProcessIdle(const FilterProcessRecord& record) override;
  bool UpdateOutputData() override;
  bool HasOwnOutputData() const override { return true; }

  int GetBandsCount() const { return m_bandsCount; }
  // The band default frequency of band i (from 1) of count bands.
  static double GetDefaultBandFrequency(int band, int count);

  static constexpr int kModesCount = 5;

private:
  CSimpleEQ(const CSimpleEQ& source);
  void Build(int channelsCount, bool channelModes);
  // Adds a band's stage, wrapped in a selector with channel modes.
  void AddBand(IFilter& stage, bool channelModes);
  void AddChannelModeParam(const char* prefix, bool channelModes);
  void ComposeCurves();
  void ApplyChannelModes(const IConstFilterProperties& properties);
  // The bands in chain order: low cut, low shelf, peaks, high shelf, high
  // cut.
  // Points the band, gain and selector lists at the chain's items.
  void BindStages(bool channelModes);
  void BindCurves();
  void FixLastFilterParamsAtDefaults(int first);
  bool ReadAndClearStageDirty(IFilter& stage, int curve);
  // The bands of a block with steady parameters as one fused pass, from the
  // inputs into the outputs; false (nothing done) when the chain must run
  // them.
  bool ProcessBandsFused(const FilterProcessRecord& record);
  bool GatherFusedStreams(const FilterProcessRecord& record, int channels);
  // Appends an active band's sections; false when the band cannot be fused
  // this block. A bypassed band adds nothing once its history is silent.
  bool AddFusedBand(int band, int channels);
  void MarkFusedBandsProcessed(int samplesCount);

  // A band as the fused pass reads it: one of the two kinds.
  struct CFusedBand
  {
    CBiquadFilter* biquad = nullptr;
    CButterworthFilter* cascade = nullptr;
    bool ran = false;
  };

  using CProduct = Math::TFunctionsOperation<&Math::FunctionsLibrary::Product>;

  // The stages; the original owns them (the chain does not), a clone runs
  // the chain's own copies and holds none.
  std::unique_ptr<CGain> m_gain;
  std::unique_ptr<CButterworthHighPassFilter> m_lowCut;
  std::unique_ptr<CLowShelfFilter> m_lowShelf;
  std::vector<std::unique_ptr<CPeakFilter>> m_peaks;
  std::unique_ptr<CHighShelfFilter> m_highShelf;
  std::unique_ptr<CButterworthLowPassFilter> m_highCut;
  std::unique_ptr<CConvolver> m_convolverStage;
  std::unique_ptr<CSpectrumAnalyzer> m_analyzer;
  // The stages as the chain runs them, found from its items: the bands in
  // chain order (low cut, low shelf, peaks, high shelf, high cut) and the
  // gain stage; the selectors belong to the chain.
  int m_bandsCount = 0;
  IFilter* m_gainStage = nullptr;
  IFilter* m_convolverFilter = nullptr;
  std::vector<IFilter*> m_bands;
  std::vector<CFilterStereoSelector*> m_selectors;
  std::vector<CFusedBand> m_fusedBands;
  Algorithm::CFusedBiquadCascade m_fused;
  std::vector<const float*> m_fusedInputs;
  std::vector<float*> m_fusedOutputs;
  std::vector<int> m_channelModeIndices;
  std::array<CProduct, kModesCount> m_products;
  std::array<Math::CFunctionsComposition, kModesCount> m_compositions;
  bool m_recompose = true;
  int m_curveIndex = 0;
  bool m_analysis = false;
  bool m_convolver = false;
};

} // namespace Korva::Audio::DSP::Filters

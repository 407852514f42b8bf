#pragma once

#include "Korva/Audio/DSP/Composites/CFilterChain.h"
#include "Korva/Audio/DSP/Filters/EQ/CButterworthFilter.h"

namespace Korva::Audio::DSP::Filters {

// Built-in effects assembled from other filters, with no DSP of their own.
// Each chain is complete after construction: product and process records,
// stages, its own parameters and their mappings onto the stages.

// Bass bell (34 Hz, 5.34 octaves), broadband gain and treble bell (9.5 kHz,
// 10 octaves), each 0.15 dB per percent of "Bass", "Gain" and "Treble". The
// widths and the +-15 dB lie beyond the stages' own descriptions and are
// passed as they are.
class CMicroEQ : public CFilterChain
{
public:
  explicit CMicroEQ(int channelsCount);
  // A new Micro EQ for the source's channel count, at default values.
  IFilter* Clone() const override;
};

// The compressor with a make-up gain stage ("Makeup Gain", 0 to +40 dB)
// behind it; the compressor's parameters and "GR" output show unchanged.
class CCompressorWithMakeUp : public CFilterChain
{
public:
  explicit CCompressorWithMakeUp(int channelsCount);
  IFilter* Clone() const override { return new CCompressorWithMakeUp(*this); }
};

// The wave shaper, a Butterworth low-pass that runs only while its "Filter
// Slope" is not 0, and an output level.
class CWaveShaperWithFilter : public CFilterChain
{
public:
  explicit CWaveShaperWithFilter(int channelsCount);
  IFilter* Clone() const override { return new CWaveShaperWithFilter(*this); }
};

// The Butterworth all-pass under a product record of its own. A clone is a
// Phase Shifter too, so a copied cell keeps the effect's name.
class CPhaseShifter : public CButterworthAllPassFilter
{
public:
  explicit CPhaseShifter(const Create& create) : CButterworthAllPassFilter(create) {}
  IFilter* Clone() const override { return new CPhaseShifter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
};

} // namespace Korva::Audio::DSP::Filters

#pragma once

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Filters/EQ/CBiquadFilter.h"

#include <cmath>

namespace Korva::Audio::DSP::Filters {

// The one-section effects of the biquad family. Each differs from the others
// only in its parameters, its product information and its design (the
// audio-EQ cookbook sections, with a bandwidth B in octaves entering as
// alpha = sin(w0) B / 2 and shelves of slope 1).

// Bell: "Frequency", "Bandwidth" (octaves), "Gain" (dB).
class CPeakFilter : public CBiquadFilter
{
public:
  explicit CPeakFilter(const Create& create);
  IFilter* Clone() const override { return new CPeakFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;

protected:
  double Design(const double* values, Coefficients& coefficients) const override;
};

// Band-pass of 0 dB peak: "Frequency", "Bandwidth".
class CBandFilter : public CBiquadFilter
{
public:
  explicit CBandFilter(const Create& create);
  IFilter* Clone() const override { return new CBandFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;

protected:
  double Design(const double* values, Coefficients& coefficients) const override;
};

// Low-pass whose gain at the cutoff is "Reso Boost" (dB): Q = 10^(R/20).
class CResonantLowPassFilter : public CBiquadFilter
{
public:
  explicit CResonantLowPassFilter(const Create& create);
  IFilter* Clone() const override { return new CResonantLowPassFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;

protected:
  double Design(const double* values, Coefficients& coefficients) const override;
};

class CResonantHighPassFilter : public CBiquadFilter
{
public:
  explicit CResonantHighPassFilter(const Create& create);
  IFilter* Clone() const override { return new CResonantHighPassFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;

protected:
  double Design(const double* values, Coefficients& coefficients) const override;
};

// Shelves of slope 1: "Frequency", "Gain" (dB).
class CLowShelfFilter : public CBiquadFilter
{
public:
  explicit CLowShelfFilter(const Create& create);
  IFilter* Clone() const override { return new CLowShelfFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;

protected:
  double Design(const double* values, Coefficients& coefficients) const override;
};

class CHighShelfFilter : public CBiquadFilter
{
public:
  explicit CHighShelfFilter(const Create& create);
  IFilter* Clone() const override { return new CHighShelfFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;

protected:
  double Design(const double* values, Coefficients& coefficients) const override;
};

// "Type" (LP, HP, BP, Notch), "Freq" and "Resonance" (%); the resonance sets
// the Q and an output gain that keeps the loudness about even.
class CSimpleMultiModeFilter : public CBiquadFilter
{
public:
  explicit CSimpleMultiModeFilter(const Create& create);
  IFilter* Clone() const override { return new CSimpleMultiModeFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;

  // Type + 0.5 truncated toward zero: 0 or less LP, 1 HP, 2 BP, 3 or more Notch.
  static int ModeOf(double type);

protected:
  double Design(const double* values, Coefficients& coefficients) const override;
};

// The designs, shared with the tests: w0 in radians per sample. The swept
// effects design a section every sample, so the common ones are inline
// (and a caller's sin w0 pairs with their cos w0 into one sincos).
namespace BiquadDesigns {
inline void Normalise(double a0, double b0, double b1, double b2, double a1, double a2,
                      CBiquadFilter::Coefficients& c)
{
  // One division: a swept section is designed every sample.
  const double scale = 1.0 / a0;
  c.b0 = b0 * scale;
  c.b1 = b1 * scale;
  c.b2 = b2 * scale;
  c.a1 = a1 * scale;
  c.a2 = a2 * scale;
}

inline void LowPass(double w0, double alpha, CBiquadFilter::Coefficients& c)
{
  const double k = std::cos(w0);
  Normalise(1 + alpha, (1 - k) / 2, 1 - k, (1 - k) / 2, 2 * k, alpha - 1, c);
}

inline void HighPass(double w0, double alpha, CBiquadFilter::Coefficients& c)
{
  const double k = std::cos(w0);
  Normalise(1 + alpha, (1 + k) / 2, -(1 + k), (1 + k) / 2, 2 * k, alpha - 1, c);
}

inline void BandPass(double w0, double alpha, CBiquadFilter::Coefficients& c)
{
  const double k = std::cos(w0);
  Normalise(1 + alpha, alpha, 0, -alpha, 2 * k, alpha - 1, c);
}

inline void Notch(double w0, double alpha, CBiquadFilter::Coefficients& c)
{
  const double k = std::cos(w0);
  Normalise(1 + alpha, 1, -2 * k, 1, 2 * k, alpha - 1, c);
}

inline void Peaking(double w0, double alpha, double a, CBiquadFilter::Coefficients& c)
{
  const double k = std::cos(w0);
  Normalise(1 + alpha / a, 1 + alpha * a, -2 * k, 1 - alpha * a, 2 * k, alpha / a - 1, c);
}

// s = 10^(G/80), so A = s^2.
void LowShelf(double w0, double s, CBiquadFilter::Coefficients& c);
void HighShelf(double w0, double s, CBiquadFilter::Coefficients& c);

// The resonant modes of the multi-mode and sweep filters: 0 (or less) LP, 1
// HP, 2 BP, 3 (or more) Notch. The resonance r (0 to 1) gives a shape factor
// (the Q of LP and HP, the bandwidth factor of BP and Notch) and an output
// gain that keeps the loudness about even.
struct ResonantShape
{
  double shape = 1.0;
  double outputGain = 1.0;
};
ResonantShape ResonantShapeOf(int mode, double resonance);

inline void Resonant(int mode, double w0, double shape, CBiquadFilter::Coefficients& c)
{
  const double s = std::sin(w0);
  if (mode == 2)
    BandPass(w0, s * shape, c);
  else if (mode >= 3)
    Notch(w0, s * shape, c);
  else if (mode <= 0)
    LowPass(w0, s / (2.0 * shape), c);
  else
    HighPass(w0, s / (2.0 * shape), c);
}
} // namespace BiquadDesigns

} // namespace Korva::Audio::DSP::Filters

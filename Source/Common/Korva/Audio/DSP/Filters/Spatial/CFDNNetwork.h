#pragma once

#include "Korva/Audio/DSP/Algorithm/CLFO.h"
#include "Korva/Core/Buffers/TCircularBuffer.h"

#include <array>
#include <vector>

namespace Korva::Audio::DSP::Filters {

// The feedback delay network of the reverb: N lines (4 to 32) whose outputs
// are mixed back into their inputs through an N x N Hadamard matrix, each
// line damped by a first-order low-pass and high-pass and scaled for its
// decay, fed by four early taps and a pre-delay per channel. The lengths are
// slowly modulated by a sine. Sized for 32 lines outside processing; the
// frame step allocates nothing.
class CFDNNetwork
{
public:
  static constexpr int kMaxLines = 32;
  static constexpr int kEarlyTaps = 4;

  // What the refresh derives from the parameters.
  struct Settings
  {
    double preDelay = 0.0; // samples
    double length = 0.0;   // RT60 in samples
    double reflectivity = 0.0;
    double loCut = 0.0; // radians per sample
    double hiCut = 0.0;
    double dry = 1.0;
    double wet = 1.0;
  };

  CFDNNetwork();

  // From OnInitializeProcessing: channel records, lines, taps and buffers.
  void Prepare(int channels, double sampleRate);
  // The number of lines in use (a power of two from 4 to 32); a change
  // clears the network.
  void SetLineCount(int count);
  int GetLineCount() const { return m_lineCount; }
  void SetModulationRate(double tablePositionsPerSample);
  // Lengths, gains, filters and gains of the output from the settings. The
  // Hadamard normalisation 1 / sqrt(N) follows the lines in use, so a ramp
  // of "Density" inside a block never lifts the loop gain above 1.
  void Refresh(const Settings& settings, double sampleRate);
  void Clear();
  // One frame of the channels in place.
  void ProcessFrame(double* frame);

  double GetLineLength(int line) const { return m_lineParams[static_cast<size_t>(line)].length; }
  double GetLineGain(int line) const { return m_lineParams[static_cast<size_t>(line)].gain; }
  double GetEarlyTapGain(int tap) const { return m_taps[static_cast<size_t>(tap)].gain; }
  bool IsHiCutActive() const { return m_hiCut.active; }
  bool IsLoCutActive() const { return m_loCut.active; }

private:
  struct EarlyTap
  {
    int delay = 0;
    Core::TCircularBuffer<double> line;
    double gain = 0.0;
  };
  struct LineParams
  {
    double gain = 1.0;
    double length = 0.0;
  };
  struct FirstOrder
  {
    bool active = true;
    double b0 = 0.0;
    double b1 = 0.0;
    double a1 = 0.0;
  };
  struct FilterState
  {
    double input = 0.0;
    double output = 0.0;
  };
  struct Line
  {
    Core::TCircularBuffer<double> buffer;
    FilterState loCut;
    FilterState hiCut;
  };
  struct Channel
  {
    Core::TCircularBuffer<double> preDelay;
    double last = 0.0;
    double accumulator = 0.0;
  };

  static double RunFilter(const FirstOrder& filter, FilterState& state, double input);

  int m_preDelayInteger = 0;
  double m_preDelayFraction = 0.0;
  std::array<EarlyTap, kEarlyTaps> m_taps;
  double m_inputGain = 0.25;
  std::array<LineParams, kMaxLines> m_lineParams;
  FirstOrder m_hiCut;
  FirstOrder m_loCut;
  double m_modulationDepth = 0.1;
  Algorithm::CLFO m_lfo{256};
  double m_dry = 1.0;
  double m_wet = 1.0;
  int m_lineCount = kMaxLines;
  std::array<Line, kMaxLines> m_lines;
  std::vector<Channel> m_channels;
  std::array<double, kMaxLines> m_lineOutputs{};
};

} // namespace Korva::Audio::DSP::Filters

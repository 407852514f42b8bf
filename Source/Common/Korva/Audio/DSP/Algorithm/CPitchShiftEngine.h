#pragma once

#include "Korva/Core/Buffers/Array.h"
#include "Korva/Core/Buffers/TCircularBuffer.h"
#include "Korva/Math/LookupTables/TLookupTable.h"

namespace Korva::Audio::DSP::Algorithm {

// A delay-line pitch shifter: every sample is written into the channel's
// delay line and read back through two or three taps whose delays sweep
// through a window at a constant rate. A delay that changes by r per sample
// changes the pitch by the ratio 1 - r; each tap is weighted by a window of
// its place in the sweep, so the jump where a tap wraps from one end of the
// window to the other is faded out.
//
// The engine holds what the channels share (rate, window length, taps and
// window tables); each channel's delay line and sweep position live in a
// ChannelState. The owner sizes the delay lines (a power of two longer than
// the longest window) before the first sample and sets rate and window
// length from its parameters, in samples of the rate the engine runs at.
class CPitchShiftEngine
{
public:
  static constexpr int kWindowPoints = 129;

  enum EMode
  {
    kFast = 0,
    kRegular = 1,
    kSmooth = 2
  };

  struct ChannelState
  {
    // The write index is the line's position.
    Core::TCircularBuffer<double> line;
    // The main tap's delay, within [0, window length) between blocks.
    double phase = 0.0;

    // A line of at least size samples (rounded up to a power of two);
    // storage is replaced only when the rounded size changes.
    void SetLineSize(int size) { line.SetSize(size); }
    // Silence in the line, the write index and the sweep back at 0.
    void Clear();
    // The owner wraps the phase after each block, as the window length may
    // have changed within it.
    void WrapPhase(double windowLength);
  };

  // "Smooth" with two extra taps, rate 0, window length 0.
  CPitchShiftEngine();

  // Fills the window tables for "Fast", "Regular" or "Smooth" (any other
  // value acts as "Regular") and sets the extra-tap count, scaling the
  // window length so that each tap keeps its share. Answers whether the tap
  // count changed: the owner then clears the channel states.
  bool SetMode(int mode);

  // x in, the windowed sum of the taps out. Allocates nothing.
  void ProcessSample(ChannelState& state, double& x) const;

  double GetRate() const { return m_rate; }
  void SetRate(double rate) { m_rate = rate; }
  double GetWindowLength() const { return m_windowLength; }
  void SetWindowLength(double length) { m_windowLength = length; }
  int GetExtraTaps() const { return m_extraTaps; }
  // The extra taps a mode has.
  static int ExtraTapsOf(int mode) { return mode == kSmooth ? 2 : 1; }
  double ReadMainWindow(double position) const { return m_mainWindow.Read(position); }
  double ReadExtraWindow(double position) const { return m_extraWindow.Read(position); }

private:
  using Window = Core::TLookupTable<double, Core::TLinearInterpolator<double, double>>;

  static void FillWindow(Window& window, double (*shape)(double));

  double m_rate = 0.0;
  double m_windowLength = 0.0;
  int m_extraTaps = 2;
  Window m_mainWindow;
  Window m_extraWindow;
};

// One engine with its own single channel: the form of the effects whose
// channels shift by different amounts.
struct CPitchShiftVoice
{
  CPitchShiftEngine engine;
  CPitchShiftEngine::ChannelState state;

  void Process(double& x) { engine.ProcessSample(state, x); }
};

} // namespace Korva::Audio::DSP::Algorithm

#pragma once

#include "Korva/Math/LookupTables/TLUTFunction.h"

#include <vector>

namespace Korva::Audio::DSP::Algorithm {

// The spectrum of one signal: F overlapped Hann-windowed frames of n samples,
// each transformed by a real FFT when full, a per-bin power smoothed with
// attack and release, and two tables in dB (instant, and a maximum that falls
// at a set speed). Point k of both tables sits at k * sampleRate / n.
//
// Not thread-safe: one thread (the analysing worker) owns it at a time; it
// allocates only while configured.
class CFFTAnalyzer
{
public:
  using CTable = Math::TSplineTable<double>;

  struct SConfiguration
  {
    int fftSize = 0;
    int framesCount = 1;
    double sampleRate = 0.0;
    int attackLength = 0;
    int releaseLength = 0;
    double topFrequency = 22000.0;
  };

  explicit CFFTAnalyzer(double floor = -120.0, double startPhase = 0.0);

  // Answers whether the FFT size changed (the analysis restarted).
  bool Configure(const SConfiguration& configuration);
  void SetAbsoluteThreshold(double power);
  void SetRelativeThreshold(double fraction);
  void SetPeakFall(double decibelsPerSample) { m_peakFall = decibelsPerSample; }
  void SetFloor(double floor) { m_floor = floor; }
  void SetStartPhase(double phase) { m_startPhase = phase; }

  // Samples single precision widened to double, read with a stride.
  void Push(const float* samples, int stride, int count, double scale = 1.0);
  void PushSample(double x);
  // Zeroes the smoothed power, restarts the frames; the next build shows the
  // floor and the maximum only falls.
  void Reset();
  // Rebuilds the tables when a frame completed since the last build; answers
  // whether it did.
  bool BuildTables();

  int GetFFTSize() const { return m_fftSize; }
  int GetFramesCount() const { return static_cast<int>(m_frames.size()); }
  int GetBinsCount() const { return m_binsCount; }
  int GetReleaseLength() const { return m_releaseLength; }
  double GetFloor() const { return m_floor; }
  double GetPeakFall() const { return m_peakFall; }
  const CTable& GetInstantTable() const { return m_instant; }
  const CTable& GetMaxTable() const { return m_max; }

private:
  struct SFrame
  {
    std::vector<double> buffer;
    int position = 0;
  };
  void PlaceFrames(double phase);
  void CompleteFrame(SFrame& frame);
  void ResizeTables();

  int m_fftSize = 0;
  int m_binsCount = 0;
  double m_sampleRate = 0.0;
  double m_startPhase = 0.0;
  double m_floor = -120.0;
  std::vector<SFrame> m_frames;
  std::vector<double> m_window;
  std::vector<int> m_fftWork;
  std::vector<double> m_fftTable;
  std::vector<float> m_power;
  float m_attack = 0.0f;
  float m_release = 0.0f;
  int m_releaseLength = 0;
  double m_absoluteThreshold = 0.0;
  bool m_absoluteActive = false;
  double m_relativeThreshold = 0.0;
  bool m_relativeActive = false;
  double m_peakFall = 0.0;
  CTable m_instant;
  CTable m_max;
  bool m_changed = false;
  long long m_samplesSinceBuild = 0;
};

} // namespace Korva::Audio::DSP::Algorithm

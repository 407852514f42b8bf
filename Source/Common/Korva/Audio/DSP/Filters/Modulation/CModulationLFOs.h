#pragma once

#include "Korva/Audio/DSP/Algorithm/CLFO.h"
#include "Korva/Audio/DSP/Algorithm/TempoSync.h"

#include <vector>

namespace Korva::Containers {
template <class V>
class IConstValueVector;
} // namespace Korva::Containers

namespace Korva::Audio::MIDI {
class ITransportInfo;
} // namespace Korva::Audio::MIDI

namespace Korva::Audio::DSP::Filters {

// The modulation of the LFO effects: one sine oscillator per channel at a
// free rate or at a note value locked to the host's song position, with a
// phase spread across the channels and a global phase offset. Sized outside
// processing; reading and advancing allocate nothing.
class CModulationLFOs
{
public:
  static constexpr int kTableSize = 4096;

  // The modulation values as the effects keep them: Spread' = Spread / 100,
  // Dephase' = -Dephase / 100, the rest unscaled.
  struct Settings
  {
    double rate = 0.0;
    double syncRate = 0.0;
    double sync = 0.0;
    double spread = 0.0;
    double dephase = 0.0;
  };

  // Indices of the modulation parameters in an effect's table.
  struct ParamIndices
  {
    int rate;
    int syncRate;
    int sync;
    int spread;
    int dephase;
  };
  // The settings from an effect's values (or a row of their increments).
  static Settings FromValues(const Containers::IConstValueVector<double>& values, const ParamIndices& indices);

  // The ramp of one sample: the increments added.
  static void AddIncrements(Settings& settings, const Settings& increments)
  {
    settings.rate += increments.rate;
    settings.syncRate += increments.syncRate;
    settings.sync += increments.sync;
    settings.spread += increments.spread;
    settings.dephase += increments.dephase;
  }

  // quarterCycle: where on the beat a locked cycle starts (0 for the
  // tremolo, -0.25 for the phaser and flanger, +0.25 for the chorus).
  explicit CModulationLFOs(double quarterCycle) : m_quarterCycle(quarterCycle) {}

  enum class EShape
  {
    kSine,
    kTriangle
  };

  // From OnInitializeProcessing: one oscillator per channel (existing ones
  // keep their phase), each a sine from -1 to +1, and the lock's smoothing
  // (the correction shrinks tenfold every 10 ms). With the triangle the
  // oscillators may also read a triangle table (SetShape).
  void Prepare(int channels, double sampleRate, bool withTriangle = false);
  // The table the oscillators read from now on; they keep their phases, so
  // a switch does not jump in the cycle. The triangle needs Prepare's.
  void SetShape(EShape shape) { m_triangleActive = shape == EShape::kTriangle && m_triangle.GetTable().GetSize() > 0; }
  int GetCount() const { return static_cast<int>(m_oscillators.size()); }
  // Increments and phase offsets from the settings.
  void Update(const Settings& settings, double sampleRate);
  // Once per block, before the samples: follows the transport's tempo and
  // position; true when the tempo changed (Update again).
  bool FollowTransport(const MIDI::ITransportInfo* transport, const Settings& settings, double sampleRate);
  // Channel c's value at this sample, then a step on.
  float ReadAndAdvance(int channel, const Settings& settings);
  // After every channel of a sample: one smoothing step of the lock.
  void Smooth() { m_sync.Smooth(); }
  void WrapPhases();
  void Skip(int samples);
  void Reset();

  // Where channel 0's modulation stands in its cycle (0 to 1), without its
  // spread offset; its value there.
  double GetPhase(const Settings& settings) const;
  float GetValue(const Settings& settings) const;
  double GetRate() const { return m_rate; }

private:
  const Algorithm::CLFO& TableOf(const Algorithm::CLFO& oscillator) const
  {
    return m_triangleActive ? m_triangle : oscillator;
  }

  double m_quarterCycle;
  std::vector<Algorithm::CLFO> m_oscillators;
  // One triangle period shared by every channel, empty unless prepared.
  Algorithm::CLFO m_triangle{0};
  bool m_triangleActive = false;
  Algorithm::TempoSyncState m_sync;
  double m_rate = 0.0;
};

} // namespace Korva::Audio::DSP::Filters

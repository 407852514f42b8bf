#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CParamsValues.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectBlockFunctions.h"

#include <algorithm>

namespace Korva::Audio::DSP::Filters {

// The block frame the LFO effects share. A block takes these steps:
// 1. the streams are bound and the start values applied (a block with too
//    few streams clears its outputs, takes its end values and stops);
// 2. the variation rows become per-sample increment records;
// 3. the tempo sync follows the transport (a tempo change updates the
//    modulation);
// 4. the effect's own preparation;
// 5. the samples, each followed by one ramp step of the records and an
//    update of the modulation while the block ramps;
// 6. the block's end values, so the block ends exactly on them;
// 7. the effect's own close (the oscillators' phases wrapped).
//
// Derived (reached as a friend) supplies:
//   bool TakeRecord(const IConstValueVector<double>&, Record&) const - the
//     values scaled into a record, or a variation row into increments;
//     false for a vector that is too short;
//   void UpdateModulation() - what follows from m_records[0];
//   bool FollowTransport(const FilterProcessRecord&) - true on a tempo change;
//   void ProcessFrame(double* frame) - one sample of every channel;
//   void EndSamples();
// and may hide BeginSamples. Record supplies Advance(increments): one
// sample of ramp (values added, linear gains multiplied, held ones kept).
// Nothing here allocates once the effect is initialised.
template <class Derived, class Record, int OutputValuesCount = 1>
class TModulationEffect : public CBaseCoreDSPFilter
{
public:
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
  {
    return m_outputValues;
  }

  // Before the first initialisation (no sample rate) nothing is taken.
  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override
  {
    if (m_sampleRate == 0.0 || !Self().TakeRecord(values, m_records[0]))
      return;
    Self().UpdateModulation();
  }

  void DoProcess(const FilterProcessRecord& record) override
  {
    if (!m_io.BeginBlock(*this, record))
    {
      RejectBlock(*this, record);
      return;
    }
    m_orders = TakeVariationRows(record, m_records, kMaxOrders, [this](const auto& row, Record& increments) {
      return Self().TakeRecord(row, increments);
    });
    if (Self().FollowTransport(record))
      Self().UpdateModulation();
    Self().BeginSamples();
    m_io.ProcessBlock(record.samplesCount, [this](double* frame) {
      Self().ProcessFrame(frame);
      if (m_orders > 0)
        AdvanceRecords();
    });
    m_orders = 0;
    ApplyBlockEnd(*this, record);
    Self().EndSamples();
  }

protected:
  // The two variation orders the three records cover; further rows of a
  // block are left out.
  static constexpr int kMaxOrders = 2;

  explicit TModulationEffect(int channels)
      : m_processInfo(channels), m_io(PerSampleIOConfig{channels, channels, 0})
  {}
  TModulationEffect(const TModulationEffect&) = default;

  void BeginSamples() {}

  // From OnInitializeProcessing: the frame and cursors for the channels in
  // use; returns the channels processed (the smaller count).
  int PrepareChannels()
  {
    const int inputs = GetInputsInUse();
    const int outputs = GetOutputsInUse();
    m_io.SetChannels(inputs, outputs);
    return std::max(std::min(inputs, outputs), 0);
  }

  bool IsRamping() const { return m_orders > 0; }

  CProcessInfo m_processInfo;
  CPerSampleIO<double> m_io;
  // 0 the values in use, 1 and 2 the block's per-sample increments.
  Record m_records[kMaxOrders + 1];
  int m_orders = 0;
  CParamsValues m_outputValues{OutputValuesCount};

private:
  Derived& Self() { return static_cast<Derived&>(*this); }

  void AdvanceRecords()
  {
    for (int order = m_orders - 1; order >= 0; --order)
      m_records[order].Advance(m_records[order + 1]);
    Self().UpdateModulation();
  }
};

} // namespace Korva::Audio::DSP::Filters

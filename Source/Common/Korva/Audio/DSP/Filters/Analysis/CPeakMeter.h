#pragma once

#include "Korva/Audio/DSP/Buffers/CBackgroundProcessBuffer.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CDynamicParamsValues.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Buffers/TDynamicVector.h"

namespace Korva::Audio::DSP::Filters {

struct CPeakMeterSettings
{
  int channelsCount = 1;
  // Floor of every output and lower bound of the dB outputs.
  double minimumLevel = -60.0;
  // Upper bound of "Peak" and "Peak Hold".
  double maximumLevel = 0.0;
  // Upper bound of "Peak Max".
  double peakMaxCeiling = 0.0;
  // The outputs are private output parameters instead of output parameters.
  bool privateOutputs = false;
  // Measures only while a GUI is connected (the block's host value is not 0).
  bool displayOnly = true;
};

// The peak level of each input channel with an attack/hold/release envelope,
// a peak hold that falls at a set speed, a running maximum and a clip flag,
// published in dB as four output values per channel: "Peak", "Peak Hold",
// "Peak Max", "Clipped". It produces no audio.
//
// With fewer than four channels the measurement runs in the processing call
// and allocates nothing; its snapshot is read by UpdateOutputParams once the
// block is through (the plug-in internals publish outputs after the block,
// under their processing lock; a grid may make the call on a pool thread
// inside its block, which it waits for). With four or more, the processing thread only
// hands the samples and parameter changes to a task of the background pool
// (never waiting: the exchange is tried, at most one block late), which
// measures, writes the bank that is not published and flips the two banks
// under the exchange's output lock; UpdateOutputParams reads the published
// bank under the same lock.
class CPeakMeter : public CBaseCoreDSPFilter
{
public:
  enum EInput
  {
    kAttack,
    kHold,
    kRelease,
    kMeterHold,
    kHoldResetSpeed,
    kClipReset,
    kMaxPeakReset,
    kInputsCount
  };
  enum EOutput
  {
    kPeak,
    kPeakHold,
    kPeakMax,
    kClipped,
    kOutputsPerChannel
  };

  explicit CPeakMeter(const CPeakMeterSettings& settings);
  CPeakMeter(const CPeakMeter& source);
  CPeakMeter& operator=(const CPeakMeter&) = delete;
  // The exchange, declared last, stops the worker task first.
  ~CPeakMeter() override = default;

  IFilter* Clone() const override { return new CPeakMeter(*this); }
  // Stops the worker task before the base changes the sample rate and the
  // channels in use, which the worker's step reads.
  void Initialize(const FilterInitRecord& record, double sampleRate) override;
  void SetProperties(const IConstFilterProperties& properties) override;
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  bool UpdateOutputParams() override;
  const Containers::IConstValueVector<double>& GetOutputParamsValues() const override;
  const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override;

  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

  const CPeakMeterSettings& GetSettings() const { return m_settings; }
  bool HasWorkerTask() const { return m_exchange.HasWorkerTask(); }

  // With four or more channels the measurement leaves the audio thread.
  static constexpr int kWorkerChannels = 4;

private:
  struct SEnvelope
  {
    int holdCounter = 0;
    double value = 0.0;
    bool clipped = false;
    double maximum = 0.0;
  };
  struct SPeakHold
  {
    int holdCounter = 0;
    double value = 0.0;
  };
  struct SSnapshot
  {
    double value = 0.0;
    double maximum = 0.0;
    double hold = 0.0;
    bool clipped = false;
  };
  struct SCoefficients
  {
    int holdSamples = 0;
    int releaseSamples = 0;
    double release = 0.0;
    double attack = 0.0;
    int meterHoldSamples = 0;
    int fallSamplesPerDecade = 0;
    double holdFall = 1.0;
  };
  template <class T>
  using TArray = Core::TDynamicVector<T, Core::CStepGrowthStrategy, Core::TMemoryCopier>;

  void InstallInfos();
  void ResetOutputs(int channel);
  // The measurement side (the worker's, or the processing thread's without
  // one): coefficients and the two reset triggers.
  void UpdateMeasurement(const Containers::IConstValueVector<double>& values);
  int ComputeTail(const Containers::IConstValueVector<double>& values) const;
  SCoefficients ComputeCoefficients(const Containers::IConstValueVector<double>& values) const;
  // Whether a silent block would leave the channel's envelope and hold as
  // they are (both at or below the floor).
  bool IsResting(int channel, const IAudioStream& stream) const;
  void MeasureChannel(int channel, const IAudioStream& stream, int samplesCount);
  // Channels first and first + 1 in one pass: each sample's steps depend on
  // the one before, so two independent channels side by side take little
  // longer than one. The same steps as two MeasureChannel calls.
  void MeasureChannelPair(int first, const IAudioStream& left, const IAudioStream& right, int samplesCount);
  // Every channel below inputs, in pairs.
  template <class StreamAt>
  void MeasureChannels(int inputs, int samplesCount, StreamAt streamAt);
  // The state of every channel into the bank at offset.
  void WriteSnapshot(int bankOffset);
  void ClearEnvelopes();
  void RunWorkerStep();
  double ToLevel(double amplitude, double ceiling) const;
  // Copies the published bank of the first inputs channels to the outputs.
  void PublishSnapshots(int inputs);

  CPeakMeterSettings m_settings;
  CProcessInfo m_processInfo;
  SCoefficients m_coefficients;
  bool m_clipResetState = false;
  bool m_maxResetState = false;
  TArray<SEnvelope> m_envelopes;
  TArray<SPeakHold> m_holds;
  // Two banks of N entries; the published one starts at m_published (0 or
  // N). With a worker they are the exchange's output lock's; without one,
  // the processing thread's alone, a condition no annotation states.
  TArray<SSnapshot> m_banks;
  int m_published = 0;
  CDynamicParamsValues m_values;
  Core::TCommand<CPeakMeter> m_workerStep{this, &CPeakMeter::RunWorkerStep};
  CBackgroundProcessBuffer m_exchange;
};

} // namespace Korva::Audio::DSP::Filters

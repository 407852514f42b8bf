#pragma once

#include "Korva/Audio/DSP/Algorithm/CFFTAnalyzer.h"
#include "Korva/Audio/DSP/Buffers/CBackgroundProcessBuffer.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Containers/TPointersValueVector.h"
#include "Korva/Core/Values/CDirty.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <atomic>
#include <vector>

namespace Korva::Audio::DSP::Filters {

struct CSpectrumAnalyzerSettings
{
  int channelsCount = 1;
  // The x axis of "Instant Spectrum".
  double minimumFrequency = 20.0;
  double maximumFrequency = 22000.0;
  // Lower end and default of both y axes (the upper end is 0 dB).
  double minimumGain = -120.0;
  // Analyse the average of all inputs as one signal (ignored with one
  // channel).
  bool sumChannels = true;
  // Fraction of the FFT size by which the first frame is delayed, at most 1;
  // negative: one random fraction per instance.
  double startPhase = -1.0;
  // Analyse only while a GUI is connected (the block's host value is not 0).
  bool displayOnly = true;
};

// The spectrum of the input, published as two curves per analysed signal,
// "Instant Spectrum" and "Max Spectrum" (frequency in Hz to level in dB). It
// produces no audio.
//
// The processing thread only hands samples and parameter changes to a task
// of the background pool through the exchange buffer, never waiting on it.
// The worker analyses under the analysis lock, builds new curve functions and
// leaves them as pending under the exchange's output lock; UpdateOutputData
// (the output-refresh thread) publishes them under the same lock. Replaced
// functions are released by the worker, never by the processing thread.
class CSpectrumAnalyzer : public CBaseCoreDSPFilter
{
public:
  enum EInput
  {
    kPrecision,
    kSpeed,
    kAttack,
    kRelease,
    kPeakReset,
    kAbsThreshold,
    kRelThreshold,
    kInputsCount
  };

  explicit CSpectrumAnalyzer(const CSpectrumAnalyzerSettings& settings);
  CSpectrumAnalyzer(const CSpectrumAnalyzer& source);
  CSpectrumAnalyzer& operator=(const CSpectrumAnalyzer&) = delete;
  ~CSpectrumAnalyzer() override;

  IFilter* Clone() const override { return new CSpectrumAnalyzer(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  void SetProperties(const IConstFilterProperties& properties) override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  int GetTailSize() const override { return m_tail.load(std::memory_order_relaxed); }
  bool UpdateOutputData() override;
  const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override { return m_curves; }
  const DirtyFlags& GetOutputCurvesDirtyFlags() const override { return m_curvesDirty; }

  void OnSkipSamples(int count) override;
  // The worker reads the set-up: it stops before the set-up changes.
  void OnBeforeInitialize() override { m_exchange.StopWorkerTask(); }
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

  const CSpectrumAnalyzerSettings& GetSettings() const { return m_settings; }
  bool HasWorkerTask() const { return m_exchange.HasWorkerTask(); }
  // For tests: the FFT size of the first analyser (0 unconfigured), read
  // under the analysis lock.
  int GetFFTSize() const;
  int GetFramesCount() const;

  // The FFT size Precision selects at a sample rate.
  static int ComputeFFTSize(int precision, double sampleRate);

private:
  using CDirtyFlags =
      CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty, Containers::IConstVector<Core::IDirty>>;

  void InstallInfos();
  void InitCurveSlots();
  void RunWorkerStep();
  void UpdateAnalysis(const Containers::IConstValueVector<double>& values);
  void AnalyseWorkerBlock();
  void PublishPending(int analyser);
  // Drops every pending curve; the caller holds the output lock (or is the
  // destructor, after the worker stopped).
  void ReleasePending() KORVA_REQUIRES(m_exchange.GetOutputLock());
  // The pending slots are counted at initialisation, while no worker runs,
  // and the worker only fills them: the count is read without the lock.
  size_t CountPendingSlots() const KORVA_NO_THREAD_SAFETY_ANALYSIS { return m_pending.size(); }
  void ReleaseSlot(int slot);
  static void DeleteFunction(void* function);

  CSpectrumAnalyzerSettings m_settings;
  CProcessInfo m_processInfo;
  double m_startPhase = 0.0;
  // Guards the analysers against a clone taken while the worker runs; the
  // processing thread never takes it.
  mutable System::CCriticalSection m_analysisLock;
  std::vector<Algorithm::CFFTAnalyzer> m_analysers;
  double m_scale = 1.0;
  // Published slots: the constant floor or an owned proxy; 2N of them.
  Math::CConstantFunction m_floorCurve{-200.0};
  Containers::TPointersValueVector<const Math::IFunction> m_curves;
  CDirtyFlags m_curvesDirty;
  // Two per analyser, and whether any is new: the exchange's output lock's.
  std::vector<Math::IFunction*> m_pending KORVA_GUARDED_BY(m_exchange.GetOutputLock());
  bool m_newCurves KORVA_GUARDED_BY(m_exchange.GetOutputLock()) = false;
  std::atomic<int> m_tail{0};
  Core::TCommand<CSpectrumAnalyzer> m_workerStep{this, &CSpectrumAnalyzer::RunWorkerStep};
  CBackgroundProcessBuffer m_exchange;
};

} // namespace Korva::Audio::DSP::Filters

#pragma once

#include "Korva/Audio/DSP/Buffers/CBackgroundProcessBuffer.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CDynamicParamsValues.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Buffers/IAudioData.h"
#include "Korva/Audio/DSP/Filters/Files/CBgFFTConvolver.h"
#include "Korva/Containers/TPointersValueVector.h"
#include "Korva/Core/Values/CDirty.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"
#include "Korva/Math/Functions/CConstantFunction.h"

#include <cstdint>
#include <vector>

namespace Korva::Audio::DSP::Filters {

// "Convolver": every channel convolved at zero latency with an impulse
// response held in the custom property, edited first (pitch shift by
// resampling, normalisation, gain, trims, reversal, fades, the dry/wet mix
// folded into the response).
//
// A background worker edits the response and builds one non-uniformly
// partitioned convolver per channel (its long stages run on the realtime
// pool). The audio thread only swaps the new convolvers in, crossfading over
// "IR Crossfade", and never waits on the worker: the swap takes the
// exchange's output lock with a try-lock and retries on the next block;
// replaced convolvers go back to the worker through the exchange's queued
// calls. The worker writes the pending convolvers, curves and values under
// the output lock.
class CConvolver : public CBaseCoreDSPFilter
{
public:
  enum EInput
  {
    kMix,
    kShift,
    kNormalize,
    kGain,
    kReverse,
    kStart,
    kLength,
    kFadeIn,
    kFadeInRate,
    kFadeOut,
    kFadeOutRate,
    kCrossfade,
    kInputsCount
  };
  enum EPrivateOutput
  {
    kIRLength,
    kIRMaxValue
  };

  explicit CConvolver(int channelsCount);
  CConvolver(const CConvolver& source);
  CConvolver& operator=(const CConvolver&) = delete;
  ~CConvolver() override;

  IFilter* Clone() const override { return new CConvolver(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  void SetProperties(const IConstFilterProperties& properties) override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  int GetTailSize() const override;
  bool UpdateOutputParams() override;
  bool UpdateOutputData() override;
  const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override { return m_privateValues; }
  const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override { return m_curves; }
  const DirtyFlags& GetOutputCurvesDirtyFlags() const override { return m_curvesDirty; }

  // The worker reads the set-up: it stops before the set-up changes.
  void OnBeforeInitialize() override { m_exchange.StopWorkerTask(); }
  void OnInitialize(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

  // The generation of the convolvers in use (0: none swapped in since
  // initialisation).
  uint64_t GetInstalledGeneration() const { return m_installedGeneration; }

private:
  using CConvolverPointer = CBgFFTConvolver*;
  using CDirtyFlags =
      CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty, Containers::IConstVector<Core::IDirty>>;

  void InstallInfos();
  void ApplyProperties(const IConstFilterProperties& properties);
  void TrySwapConvolvers();
  int CountConvolversToDelete() const;
  void OfferStagedProperties();
  void ProcessChannel(int channel, const FilterProcessRecord& record);
  void ReadInput(const FilterProcessRecord& record, int channel, int count);
  void WriteOutput(const FilterProcessRecord& record, int channel, const float* samples, int count);
  void DeleteConvolvers(std::vector<CConvolverPointer>& convolvers);
  void ReleaseCurve(const Math::IFunction*& slot, const Math::IFunction& constant);

  // Worker.
  void PrepareImpulse();
  void BuildConvolvers(const IAudioData* ir, int64_t length, std::vector<CConvolverPointer>& built) const;
  Math::IFunction* MakeWaveform(const IAudioData& ir, int64_t length) const;
  Math::IFunction* MakeSpectrum(const IAudioData& ir, int64_t length) const;
  static void DeleteConvolver(void* convolver);
  static void DeleteFunction(void* function);

  int m_channelsCount;
  CProcessInfo m_processInfo;
  int m_headBlock = 512;
  bool m_offline = false;
  bool m_hasProcessed = false;

  // The exchange's output lock's.
  std::vector<CConvolverPointer> m_pending KORVA_GUARDED_BY(m_exchange.GetOutputLock());
  uint64_t m_workerGeneration KORVA_GUARDED_BY(m_exchange.GetOutputLock()) = 0;
  Math::IFunction* m_pendingWaveform KORVA_GUARDED_BY(m_exchange.GetOutputLock()) = nullptr;
  Math::IFunction* m_pendingSpectrum KORVA_GUARDED_BY(m_exchange.GetOutputLock()) = nullptr;
  int64_t m_pendingLength KORVA_GUARDED_BY(m_exchange.GetOutputLock()) = 0;
  float m_pendingPeak KORVA_GUARDED_BY(m_exchange.GetOutputLock()) = 0.0f;

  // The audio thread's.
  std::vector<CConvolverPointer> m_banks[2];
  int m_bank = 0;
  uint64_t m_installedGeneration = 0;
  float m_crossfadePosition = 1.0f;
  float m_crossfadeStep = 0.0f;
  std::vector<float> m_input;
  std::vector<float> m_old;
  std::vector<float> m_new;

  CDynamicParamsValues m_privateValues{2};
  Math::CConstantFunction m_zeroCurve{0.0};
  Math::CConstantFunction m_oneCurve{1.0};
  Containers::TPointersValueVector<const Math::IFunction> m_curves;
  CDirtyFlags m_curvesDirty;

  // Changes the exchange has not handed to the worker yet: it holds them
  // while the worker takes the lock, until an operation of this thread
  // offers them again (OfferStaged, each block).
  bool m_propertiesStaged = false;

  Core::TCommand<CConvolver> m_prepare{this, &CConvolver::PrepareImpulse};
  CBackgroundProcessBuffer m_exchange;
};

} // namespace Korva::Audio::DSP::Filters

#pragma once

#include "Korva/Audio/DSP/Buffers/CAudioDataCurve.h"
#include "Korva/Audio/DSP/Buffers/CBackgroundProcessBuffer.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CDynamicParamsValues.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/Frames/CFixedTextValues.h"
#include "Korva/Containers/TPointersValueVector.h"
#include "Korva/Core/Values/CDirty.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Korva::Audio {
class CAudioData;
} // namespace Korva::Audio

namespace Korva::Audio::DSP {
class CResampler;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::DSP::Filters {

// Plays an audio file loaded whole into memory on a background worker and
// mixes it into the cell's signal: "Mix" crossfades from the input to the
// trimmed file on the channels the file feeds (a mono file feeds them all)
// and only attenuates the input on the others. Playback is toggled, jumps to
// "Play From" when "Restart Trigger" changes, loops, and can follow the host
// transport's play state ("Playback") or its play state and position
// ("Play & Pos."). A file at another rate is converted frame by frame.
//
// Threads: the worker loads a file into a new sound and leaves it in the
// pending slot under the exchange's output lock; the audio thread takes it
// under a try-lock (a busy lock leaves it for the next block) and hands the
// sound it replaces back to the worker to free. The audio thread owns the
// active sound, its info text included, and never waits for the worker.
class CAudioPlayer : public CBaseCoreDSPFilter
{
public:
  enum EParam
  {
    kTrim,
    kMix,
    kTogglePlay,
    kSync,
    kLoop,
    kPlayFrom,
    kRestartTrigger,
    kParamsCount
  };
  enum EStatus
  {
    kNoAudio,
    kLoading,
    kPaused,
    kPlaying
  };
  enum ESync
  {
    kNoSync,
    kSyncPlayback,
    kSyncPlayAndPosition
  };
  enum EPrivateOutput
  {
    kStatus,
    kPlayHead
  };

  explicit CAudioPlayer(int channelsCount);
  CAudioPlayer(const CAudioPlayer& source);
  ~CAudioPlayer() override;

  IFilter* Clone() const override { return new CAudioPlayer(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  void SetProperties(const IConstFilterProperties& properties) override;
  void SetBypass(bool bypassed) override;
  bool UpdateOutputParams() override;
  bool UpdateOutputData() override;
  const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
  {
    return m_privateValues;
  }
  const Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override { return m_strings; }
  const DirtyFlags& GetOutputStringsDirtyFlags() const override { return m_stringsDirty; }
  const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override { return m_curves; }
  const DirtyFlags& GetOutputCurvesDirtyFlags() const override { return m_curvesDirty; }
  void OnInitialize(const FilterInitRecord& record, bool changed) override;
  void OnReset() override {}
  void DoProcess(const FilterProcessRecord& record) override;
  bool IsGenerator() const override { return true; }

  // The audio thread's view, for tests.
  int64_t GetPosition() const { return m_position; }
  int64_t GetLength() const { return m_active != nullptr ? m_active->length : 0; }
  bool IsPlaying() const { return m_playing; }
  bool IsLoading() const { return m_loading; }

private:
  using CDirtyFlags =
      CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty, Containers::IConstVector<Core::IDirty>>;

  // A loaded file as the audio thread plays it.
  struct Sound
  {
    Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    ~Sound();

    CAudioData* data = nullptr;
    // One per played channel; a mono file's channel for every output.
    std::vector<const float*> channels;
    int64_t length = 0;
    // Host rate over file rate.
    double ratio = 1.0;
    CResampler* resampler = nullptr;
    // The title, the file name, or why nothing could be played.
    Core::CCharString info;
  };

  void InstallInfos();
  void DropSounds();
  // Audio thread: takes a sound the worker has finished, when the lock is
  // free.
  void TryInstallPending();
  void OfferStagedProperties();
  void RefreshLoading();
  void WaitForLoad();
  void ProcessFrame(double* frame, const double* values);
  void AdvancePosition(int64_t advance);
  void ProcessBlock(const FilterProcessRecord& record);
  void SyncToTransport(const FilterProcessRecord& record);

  // Worker.
  void Load();
  Sound* LoadSound(const char* path) const;
  static void DeleteSound(void* sound);

  int m_channelsCount;
  CProcessInfo m_processInfo;
  CPerSampleIO<double> m_io;
  CParamsRamp m_ramp;
  CBackgroundProcessBuffer m_exchange;
  Core::TCommand<CAudioPlayer> m_load{this, &CAudioPlayer::Load};

  Sound* m_pending KORVA_GUARDED_BY(m_exchange.GetOutputLock()) = nullptr;
  // Set by the worker before it takes the queue, cleared after it left its
  // sound.
  std::atomic<bool> m_workerBusy{false};

  // The audio thread's.
  Sound* m_active = nullptr;
  bool m_infoChanged = true;
  double m_values[kParamsCount] = {0.0, 100.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double m_lastTrigger = 0.0;
  bool m_started = false;
  bool m_loop = false;
  bool m_playing = false;
  bool m_loading = false;
  bool m_propertiesStaged = false;
  int m_blockSamples = 0;
  int m_playedChannels = 0;
  int m_sync = kNoSync;
  int64_t m_position = 0;
  int64_t m_lastHostPosition = -1;
  bool m_positionSynced = false;
  bool m_offline = false;
  // Per-frame scratch of the resampler: one source and one output per played
  // channel.
  std::vector<const float*> m_sources;
  std::vector<float> m_resampled;
  std::vector<float*> m_resampledPointers;
  std::vector<double> m_file;

  CDynamicParamsValues m_privateValues{2};
  CFixedTextValues m_strings{1, 255};
  CDirtyFlags m_stringsDirty;
  CAudioDataCurve m_waveform;
  Containers::TPointersValueVector<const Math::IFunction> m_curves;
  CDirtyFlags m_curvesDirty;
};

} // namespace Korva::Audio::DSP::Filters

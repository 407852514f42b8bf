#pragma once

#include "Korva/Audio/DSP/Composites/CProcessorIOMap.h"
#include "Korva/Audio/DSP/FilterBase/IAudioInitConfig.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Values/CProcessingFailureMark.h"
#include "Korva/Audio/PluginHost/Values/IAudioProcessingOptions.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/DataModel/Proxies/IObjectStateLock.h"
#include "Korva/System/Processes/CAddressSpaceSnapshot.h"

#include <atomic>
#include <memory>

namespace Korva::Audio::PluginHost {

// What every hosted plug-in value shares whatever its format: the running
// instance behind a shared holder (the oversampling wrapper around it when
// oversampled), the audio set-up, the channel map, the oversampling, tail
// and latency options, a nesting lock over the plug-in's own state lock, and
// the option keys stored ahead of each format's own keys, and the mark of a
// plug-in that failed in a block (CProcessingFailureMark, one per plug-in
// instance, shared by the clones that share it).
//
// Threads: the options and set-up are plain fields, written by the model's
// thread and by the framework under its own lock; the holders count
// atomically, so the model, the load action and the grid may each keep a
// clone on their own thread.
class CAudioPluginPropertyValue : public virtual IAudioPluginPropertyValue,
                                  public virtual IAudioProcessingOptions,
                                  public virtual DataModel::IObjectStateLock
{
public:
  static const char* GetClassInterfaceId() { return "{5E522DDD-C426-466f-ACBD-6CBAA35C2FE6}"; }
  static const char* GetPluginInterfaceId();
  using CPluginItem = Core::MTRefCountItem<Plugin::IAudioPlugin*>;
  using CInitConfigItem = Core::MTRefCountItem<DSP::IAudioInitConfig*>;

  const void* GetInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;

  // False for every value, clones included: assigning a plug-in property
  // always counts as a change.
  bool IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const override;

  Core::IRefCountItem<Plugin::IAudioPlugin*>* GetPlugin() const override;
  const DSP::CProcessorIOMap& GetIOMap() const override { return m_ioMap; }
  void SetIOMap(const DSP::CProcessorIOMap& map) override;
  void SetOversampling(double ratio, int quality) override;
  double GetOversamplingRatio() const override { return m_oversamplingRatio; }
  int GetOversamplingQuality() const override { return m_oversamplingQuality; }
  void SetOfflineOversampling(double ratio, int quality) override;
  double GetOfflineOversamplingRatio() const override { return m_offRatio; }
  int GetOfflineOversamplingQuality() const override { return m_offQuality; }

  void ConnectMetadata(Runtime::INamedObjectsFactory* metadata) override;
  void DisconnectMetadata(Runtime::INamedObjectsFactory* metadata) override;
  void InitAudio(const DSP::AudioInitSettings& requested) override;

  // Nested over the plug-in's state lock: the first Lock takes it, the last
  // Unlock releases it. The count is atomic, so values locked and unlocked
  // from several threads count without a race. Which call takes or releases
  // the plug-in's lock depends on the count, which the lock analysis cannot
  // follow.
  void Lock() override KORVA_NO_THREAD_SAFETY_ANALYSIS;
  void Unlock() override KORVA_NO_THREAD_SAFETY_ANALYSIS;
  int GetLockCount() const { return m_lockCount.load(); }

  void SetInfiniteTail(bool infinite) override { m_infiniteTail = infinite; }
  bool HasInfiniteTail() const override { return m_infiniteTail; }
  void SetLatency(int samples) override { m_latency = samples; }
  int GetLatency() const override { return m_latency; }

  // Re-creates the plug-in from what the value refers to, keeping its state.
  virtual void ReloadPlugin() = 0;

  const DSP::AudioInitSettings& GetRequestedInit() const { return m_requestedInit; }
  const DSP::AudioInitSettings& GetEffectiveInit() const { return m_effectiveInit; }

protected:
  CAudioPluginPropertyValue();
  // Shares the plug-in and the adapter; the copy starts unlocked.
  CAudioPluginPropertyValue(const CAudioPluginPropertyValue& source);
  CAudioPluginPropertyValue& operator=(const CAudioPluginPropertyValue&) = delete;
  ~CAudioPluginPropertyValue() override;

  // What a format's value answers: itself (self) for its own class id, else
  // what every hosted value answers.
  const void* GetInterfaceOf(const char* interfaceId, const char* classId, const void* self) const
  {
    return IsSameId(interfaceId, classId) ? self : CAudioPluginPropertyValue::GetInterface(interfaceId);
  }
  void* GetInterfaceOf(const char* interfaceId, const char* classId, void* self)
  {
    return IsSameId(interfaceId, classId) ? self : CAudioPluginPropertyValue::GetInterface(interfaceId);
  }
  // Holds the plug-in (owned), wrapped when oversampled; null releases.
  void AttachPlugin(Plugin::IAudioPlugin* plugin);
  // The plug-in just attached plays its first block, of silence, on the
  // thread that sets it up, as soon as it is set up for audio and no set-up
  // scope is open: a plug-in's first block does its own late work (settings
  // worked out, latency announced, memory sized and first touched), which
  // would otherwise fall to the block of the grid that takes it. For the
  // formats whose plug-ins may be called so; a clone made before then
  // leaves it unplayed, for the plug-in may be running elsewhere by then.
  void NoteFirstBlockDue() { m_firstBlockDue = true; }
  // Before a plug-in is opened for a first block: the memory it maps from
  // here to its first block is made resident after that block, where it is
  // set up, instead of page by page on the audio thread as its blocks first
  // write it (a delay line's, each few blocks). An earlier note not yet
  // used stands.
  void NoteMemoryBeforeOpening();
  // While one lives the set-up goes on (a plug-in's own state is read after
  // its audio set-up) and the first block waits; the last one to close
  // plays it when due.
  class CSetUpScope
  {
  public:
    explicit CSetUpScope(CAudioPluginPropertyValue& value) : m_value(value) { ++m_value.m_setUpDepth; }
    ~CSetUpScope()
    {
      if (--m_value.m_setUpDepth == 0)
        m_value.PlayFirstBlockIfDue();
    }
    CSetUpScope(const CSetUpScope&) = delete;
    CSetUpScope& operator=(const CSetUpScope&) = delete;

  private:
    CAudioPluginPropertyValue& m_value;
  };
  void InitializePlugin(bool resetToDefaults);
  bool WriteOptions(Serialization::IWriteDataStream& stream) const;
  // True when the channel map or the oversampling changed.
  bool ReadOptions(const Serialization::IReadDataStream& stream);
  bool IsAudioSetUp() const { return m_requestedInit.sampleRate > 0; }
  // The held plug-in, or null.
  Plugin::IAudioPlugin* GetHeldPlugin() const { return m_plugin != nullptr ? m_plugin->Get() : nullptr; }

private:
  // Both given and equal.
  static bool IsSameId(const char* interfaceId, const char* classId);
  DSP::AudioInitSettings Adapt(const DSP::AudioInitSettings& requested) const;
  DataModel::IObjectStateLock* GetPluginStateLock() const;
  void ReleaseLockAndPlugin();
  // See NoteFirstBlockDue.
  void PlayFirstBlockIfDue();
  // The set-up the plug-in is initialised with.
  const DSP::AudioInitSettings& GetInitRecord() const
  {
    return m_audioInitConfig != nullptr ? m_effectiveInit : m_requestedInit;
  }

  DSP::AudioInitSettings m_effectiveInit;
  DSP::AudioInitSettings m_requestedInit;
  CPluginItem* m_plugin = nullptr;
  DSP::CProcessorIOMap m_ioMap;
  double m_oversamplingRatio = 1.0;
  int m_oversamplingQuality = 1;
  double m_offRatio = 0.0;
  int m_offQuality = -1;
  bool m_infiniteTail = false;
  int m_latency = -1;
  std::atomic<int> m_lockCount{0};
  CInitConfigItem* m_audioInitConfig = nullptr;
  // Made with each plug-in held; the clones share it with the plug-in.
  std::shared_ptr<CProcessingFailureMark> m_failureMark;
  // See NoteFirstBlockDue. Never copied; a clone clears the source's.
  mutable bool m_firstBlockDue = false;
  int m_setUpDepth = 0;
  // See NoteMemoryBeforeOpening; never copied.
  System::CAddressSpaceSnapshot m_memoryBeforeOpening;
};

} // namespace Korva::Audio::PluginHost

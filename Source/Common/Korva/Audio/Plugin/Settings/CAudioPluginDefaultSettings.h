/*
 * Declares a store of preferences that several threads may read and change. The skin path and the
 * CC lists are handed out as copies made under their locks, while the rates, the channel and the
 * flag are atomics read without waiting. Listeners attach to the event objects the store returns
 * by reference, so they must detach before it is destroyed. Its owner constructs it, calls Init,
 * may set a default refresh rate, and then calls Load, since that is when the default rate becomes
 * the current one.
 */
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDataPath.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDefaultSettings.h"
#include "Korva/Containers/IConstVector.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"
#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Korva/Serialization/Serializers/ISerializable.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

namespace Korva::Audio::Plugin {

// The module's global settings and their file "global.pref" (root
// "GlobalSettings"). Owned by the plug-in configuration, which calls Init
// once with the parameter lists and then Load.
class CAudioPluginDefaultSettings : public virtual Serialization::ISerializable,
                                    public virtual IAudioPluginDefaultSettings
{
public:
  // Written into each saved document. DeSerializeFrom expects the refresh rate from version 3 on
  // and the program change channel from version 4 on.
  static constexpr int kVersion = 4;
  static constexpr double kDefaultRefreshRate = 50.0;

  // paths must outlive the settings.
  explicit CAudioPluginDefaultSettings(const IAudioPluginDataPath& paths);
  CAudioPluginDefaultSettings(const CAudioPluginDefaultSettings&) = delete;
  CAudioPluginDefaultSettings& operator=(const CAudioPluginDefaultSettings&) = delete;
  ~CAudioPluginDefaultSettings() override = default;

  // One CC setting per parameter, with the default assignments.
  void Init(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
            const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputs);
  // The rate used when the file has none; only stored.
  virtual void SetDefaultOutputRefreshRate(double hz);

  void Load() override;
  // False when the folder cannot be made, a field fails to serialise or the file cannot be
  // written; true when there is no path to write to.
  [[nodiscard]] bool Save() override;
  void SetSkinFile(const char* path) override;
  void SetInputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) override;
  void SetOutputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) override;
  void SetOutputRefreshRate(double hz) override;
  void SetProgramChangeChannel(int channel) override;
  void SetMidiOutForInputParamsEnabled(bool enabled) override;
  // Overwrites path with a new copy without freeing what it pointed to, so pass a pointer that
  // owns nothing; GetDefaultSkinFile does the same.
  void GetSkinFile(char*& path) const override;
  void GetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
  void GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
  // Relaxed order is enough, as no other data is published together with the value.
  double GetOutputRefreshRate() const override { return m_outputRefreshRate.load(std::memory_order_relaxed); }
  int GetProgramChangeChannel() const override { return m_programChangeChannel.load(std::memory_order_relaxed); }
  bool GetMidiOutForInputParamsEnabled() const override { return m_midiOutForInputParams.load(); }
  void GetDefaultSkinFile(char*& path) const override;
  // Writes the defaults into the caller's list; the stored settings change only if that list is
  // then passed to SetInputCCSettings. The output counterpart works alike.
  void ResetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
  void ResetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
  double GetDefaultOutputRefreshRate() const override { return m_defaultOutputRefreshRate.load(); }
  Core::IEventProvider& GetInputCCSettingsChangedEvent() override { return m_inputChangedEvent; }
  Core::IEventProvider& GetOutputCCSettingsChangedEvent() override { return m_outputChangedEvent; }
  Core::IEventProvider& GetSkinFileChangedEvent() override { return m_skinFileChangedEvent; }
  Core::IEventProvider& GetOutputRefreshRateChangedEvent() override { return m_refreshRateChangedEvent; }
  Core::IEventProvider& GetMidiOutForInputParamsChangedEvent() override { return m_midiOutChangedEvent; }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

private:
  using Mappers = std::vector<std::unique_ptr<DataModel::Objects::IParamPositionMapper>>;
  // Where the numbering of default assignments starts. Only the first choice can give channel 0,
  // and only while the list is short enough to need no second channel.
  enum class EFirstSlot
  {
    kChannel0Number0,
    kChannel1Number1,
  };
  // Static and without a lock of its own: the caller holds the lock that guards the mappers.
  static void ResetSettings(const Mappers& mappers, Containers::IVector<IMIDICCSetting>& settings, bool automation,
                            EFirstSlot first);
  static void CloneMappers(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& infos,
                           Mappers& mappers);

  // One setting per parameter, at the parameter's index; empty until Init sizes it.
  CInputMIDICCSettings m_inputSettings KORVA_GUARDED_BY(m_inputLock);
  COutputMIDICCSettings m_outputSettings KORVA_GUARDED_BY(m_outputLock);
  Core::CCharString m_skinFile KORVA_GUARDED_BY(m_skinFileLock);
  const IAudioPluginDataPath& m_paths;
  // -1 is also what a full read of a document older than version 4 stores.
  std::atomic<int> m_programChangeChannel{-1};
  std::atomic<bool> m_midiOutForInputParams{false};
  // The setters notify through these only after the new value is stored.
  System::CMTEventProvider m_inputChangedEvent;
  System::CMTEventProvider m_outputChangedEvent;
  System::CMTEventProvider m_skinFileChangedEvent;
  System::CMTEventProvider m_refreshRateChangedEvent;
  System::CMTEventProvider m_midiOutChangedEvent;
  // Clones owned here, index for index with the settings; an entry is null where the parameter has
  // no mapper.
  Mappers m_inputMappers KORVA_GUARDED_BY(m_inputLock);
  Mappers m_outputMappers KORVA_GUARDED_BY(m_outputLock);
  // Mutable so that const getters can lock. No method holds two of these three locks at once, so
  // there is no lock order to keep; a new method that needs two would have to set one.
  mutable System::CCriticalSection m_inputLock;
  mutable System::CCriticalSection m_outputLock;
  mutable System::CCriticalSection m_skinFileLock;
  // Never changes after construction, so it is read without a lock.
  const Core::CCharString m_dataFolder;
  std::atomic<double> m_outputRefreshRate{kDefaultRefreshRate};
  // Copied to the current rate by Load, and by a full read of a document older than version 3;
  // setting it alone leaves the current rate as it is.
  std::atomic<double> m_defaultOutputRefreshRate{kDefaultRefreshRate};
};

} // namespace Korva::Audio::Plugin

#pragma once

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/State/IPreset.h"
#include "Korva/Audio/VSTHost/CVSTAudioProcessor.h"
#include "Korva/Audio/VSTHost/CVSTEditorAdapter.h"
#include "Korva/Audio/VSTHost/State/CVSTPresetFile.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/DataModel/Proxies/IObjectStateLock.h"
#include "Platform/VST2/VST2Interface.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Korva::Audio::PluginHost {
class CPluginBundle;
}

namespace Korva::Audio::VSTHost {

// One program of a hosted VST2 plug-in, as a preset of the list.
class CVSTPreset : public Plugin::IPreset
{
public:
  CVSTPreset(VST2::AEffect* effect, int index) : m_effect(effect), m_index(index) {}
  const char* GetName() const override;
  bool Load() override;

private:
  VST2::AEffect* m_effect;
  int m_index;
  mutable char m_name[96] = {};
};

// A loaded VST2 plug-in as an IAudioPlugin: its product texts, processor,
// editor, programs, preset files, state record and, for our own plug-ins,
// the state lock of the private extension. The module stays loaded while
// the adapter lives and is released after the plug-in is closed.
//
// Threads: built and destroyed on the message thread, never the audio thread
// (debug builds assert it); Process runs on the audio thread through the
// processor; the plug-in may call back from any thread (VSTHostCallback.h),
// finding the adapter through the effect.
class CVSTPluginAdapter : public virtual Plugin::IAudioPlugin, public virtual DataModel::IObjectStateLock
{
public:
  // Takes ownership of the bundle reference; opens the plug-in.
  CVSTPluginAdapter(VST2::AEffect* effect, PluginHost::CPluginBundle* bundle, const char* fallbackName);
  CVSTPluginAdapter(const CVSTPluginAdapter&) = delete;
  CVSTPluginAdapter& operator=(const CVSTPluginAdapter&) = delete;
  ~CVSTPluginAdapter() override;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  const DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_productInfo; }
  const char* GetTypeName() const override { return "VST"; }
  Plugin::IAudioProcessor& GetAudioProcessor() override { return *m_processor; }
  Plugin::IPluginEditor* GetEditor() override { return m_editor.get(); }
  Containers::IVector<Plugin::IPreset>& GetPresets() override { return m_presets; }
  System::IFileLoader* GetPresetLoader() override { return m_presetFile.get(); }
  System::IFileSaver* GetPresetSaver() override { return m_presetFile.get(); }
  Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
  DataModel::IObjectStateLock* GetStateLock() override { return m_extensionLevel > 0 ? this : nullptr; }
  Core::IEventProvider* GetNotificationEvent() override { return nullptr; }
  Core::ICapture* GetStatusCapture() override { return nullptr; }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  // The extension's lock operations: the plug-in does the locking, which the
  // lock analysis cannot see.
  void Lock() override KORVA_NO_THREAD_SAFETY_ANALYSIS;
  void Unlock() override KORVA_NO_THREAD_SAFETY_ANALYSIS;

  VST2::AEffect* GetEffect() const { return m_effect; }
  CVSTAudioProcessor& GetVSTProcessor() { return *m_processor; }
  CVSTEditorAdapter* GetEditorAdapter() { return m_editor.get(); }
  CVSTPresetFile& GetPresetFile() { return *m_presetFile; }
  int GetExtensionLevel() const { return m_extensionLevel; }
  // False until construction has finished: the host callback answers as if
  // there were no adapter while the plug-in is being set up.
  bool IsOpen() const { return m_open.load(std::memory_order_acquire); }
  // The adapter of an effect (through resvd1), or null.
  static CVSTPluginAdapter* FromEffect(VST2::AEffect* effect);

private:
  class CPresets : public Containers::IVector<Plugin::IPreset>
  {
  public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    const Plugin::IPreset* GetAt(int index) const override { return items[static_cast<size_t>(index)].get(); }
    Plugin::IPreset* GetAt(int index) override { return items[static_cast<size_t>(index)].get(); }
    std::vector<std::unique_ptr<CVSTPreset>> items;
  };

  void ReadProductInfo(const char* fallbackName);
  // The destructor's road once the program's exit reached the modules.
  void LeaveUnclosed();

  std::atomic<bool> m_open{false};
  DSP::CFilterProductInfo m_productInfo;
  PluginHost::CPluginBundle* m_bundle;
  VST2::AEffect* m_effect;
  std::unique_ptr<CVSTAudioProcessor> m_processor;
  std::unique_ptr<CVSTEditorAdapter> m_editor;
  int m_stateVersion = 2;
  CPresets m_presets;
  std::unique_ptr<CVSTPresetFile> m_presetFile;
  int m_extensionLevel = 0;
};

// The product code of a VST2 plug-in category (synth flag aside).
int ProductCodeOfCategory(intptr_t category);

} // namespace Korva::Audio::VSTHost

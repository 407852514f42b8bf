#pragma once

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/VST3Host/Processing/CVST3AudioProcessor.h"
#include "Korva/Audio/VST3Host/Presets/CVST3Preset.h"
#include "Korva/Audio/VST3Host/Presets/CVST3PresetFile.h"
#include "Korva/Audio/VST3Host/Editor/IVST3EditNotifications.h"
#include "Korva/Audio/VST3Host/Module/IVTAExtensionInterface.h"
#include "Korva/Audio/VST3Host/Module/TVST3Object.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/DataModel/Capture/CMTCapture.h"
#include "Korva/DataModel/Proxies/IObjectStateLock.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::VST3Host {
class CVST3ComponentHandler;
class CVST3EditorAdapter;
class CVST3Module;

// The product code of a class from the sub-categories of its class info
// ("Fx|Delay|Stereo" -> delay): the first entry of the category table the
// text begins with.
int ProductCodeOfSubCategories(const char* subCategories);

// A hosted VST3 class as an IAudioPlugin: the component with its edit
// controller (one object or two, connected), the audio processor, the
// program list as presets, the ".vstpreset" file, the state record and, for
// our own plug-ins, the state lock of the private extension.
//
// Threads: built, read, written and destroyed on the caller's thread, never
// the audio thread (debug builds assert it where it opens and closes). The
// plug-in reports gestures and changes through the component handler on any
// thread; those touch only the atomic nesting count and pending flag and the
// event providers (which have their own locks). The idle handler runs on
// the audio processor's message-loop thread.
class CVST3PluginAdapter final : public virtual Plugin::IAudioPlugin,
                                 public virtual DataModel::IObjectStateLock,
                                 private IVST3EditNotifications
{
public:
  // Opens the class of a bundle; null (everything released, the reason in
  // error when given) when the bundle, its factory, the component, its
  // processor or its initialisation fails.
  static std::unique_ptr<CVST3PluginAdapter> Open(const char* path, const Steinberg::TUID classId,
                                                  std::string* error = nullptr);
  ~CVST3PluginAdapter() override;
  CVST3PluginAdapter(const CVST3PluginAdapter&) = delete;
  CVST3PluginAdapter& operator=(const CVST3PluginAdapter&) = delete;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  const DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_productInfo; }
  const char* GetTypeName() const override { return "VST3"; }
  Plugin::IAudioProcessor& GetAudioProcessor() override { return *m_processor; }
  // Made on the first request from the controller's "editor" view, when it
  // embeds as an X11 window; null when there is none.
  Plugin::IPluginEditor* GetEditor() override;
  Containers::IVector<Plugin::IPreset>& GetPresets() override { return m_presets; }
  System::IFileLoader* GetPresetLoader() override { return m_presetFile.get(); }
  System::IFileSaver* GetPresetSaver() override { return m_presetFile.get(); }
  Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
  DataModel::IObjectStateLock* GetStateLock() override { return m_extension ? this : nullptr; }
  Core::IEventProvider* GetNotificationEvent() override { return &m_notification; }
  Core::ICapture* GetStatusCapture() override { return &m_capture; }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  // The extension's lock operations: the plug-in does the locking, which the
  // lock analysis cannot see.
  void Lock() override KORVA_NO_THREAD_SAFETY_ANALYSIS;
  void Unlock() override KORVA_NO_THREAD_SAFETY_ANALYSIS;

  CVST3AudioProcessor& GetVST3Processor() { return *m_processor; }
  CVST3PresetFile& GetPresetFile() { return *m_presetFile; }
  Steinberg::Vst::IComponent* GetComponent() const { return m_component.Get(); }
  Steinberg::Vst::IEditController* GetController() const { return m_controller.Get(); }
  bool IsSingleObject() const { return m_singleObject; }
  int GetExtensionLevel() const { return m_extensionLevel; }
  const std::string& GetClassIdText() const { return m_classIdText; }

private:
  class CPresets final : public Containers::IVector<Plugin::IPreset>
  {
  public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    const Plugin::IPreset* GetAt(int index) const override { return items[static_cast<size_t>(index)].get(); }
    Plugin::IPreset* GetAt(int index) override { return items[static_cast<size_t>(index)].get(); }
    std::vector<std::unique_ptr<CVST3Preset>> items;
  };

  CVST3PluginAdapter(std::unique_ptr<CVST3Module> module, TVST3Ptr<Steinberg::Vst::IComponent> component,
                     TVST3Ptr<Steinberg::Vst::IAudioProcessor> processor, TVST3Ptr<Steinberg::FUnknown> host,
                     const Steinberg::TUID classId, const DSP::CFilterProductInfo& productInfo);
  void NegotiateExtension();
  void FindController();
  void AdoptController(TVST3Ptr<Steinberg::Vst::IEditController> controller);
  void ReleaseController();
  void Connect(bool connect);
  // The destructor's road once the program's exit reached the modules.
  void LeaveUnclosed();
  void BuildPresets();
  Steinberg::Vst::ParamID FindProgramChangeParameter() const;
  bool CallExtension(Steinberg::int32 selector, void* data, Steinberg::int32 size);

  // IVST3EditNotifications
  void BeginEdit() override;
  void EndEdit() override;
  void NotifyChanged() override;
  void NotifyLatencyChanged() override;
  void OnIdle();

  DSP::CFilterProductInfo m_productInfo;
  std::unique_ptr<CVST3Module> m_module;
  TVST3Ptr<Steinberg::Vst::IComponent> m_component;
  TVST3Ptr<Steinberg::Vst::IEditController> m_controller;
  bool m_controllerInitialized = false;
  bool m_singleObject = false;
  TVST3Ptr<Steinberg::FUnknown> m_host;
  std::unique_ptr<CVST3AudioProcessor> m_processor;
  TVST3Ptr<CVST3ComponentHandler> m_handler;
  TVST3Ptr<CVST3EditorAdapter> m_editor;
  std::string m_classIdText;
  CPresets m_presets;
  std::unique_ptr<CVST3PresetFile> m_presetFile;
  TVST3Ptr<IVTAExtensionInterface> m_extension;
  Steinberg::int32 m_extensionLevel = 0;
  System::CMTEventProvider m_notification;
  DataModel::CMTCapture m_capture;
  // Written by the plug-in's reports through the component handler, on
  // whatever thread it reports; the pending capture and the changed flag are
  // taken by the idle handler on the message-loop thread.
  std::atomic<int> m_captureNesting{0};
  std::atomic<int> m_changeCapturePending{0};
  std::atomic<bool> m_changedSinceTick{false};
  Core::TCommand<CVST3PluginAdapter> m_idleCommand;
};
} // namespace Korva::Audio::VST3Host

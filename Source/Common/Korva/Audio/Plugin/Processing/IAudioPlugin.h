#pragma once

#include "Korva/Containers/IVector.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

namespace Korva::Core {
class ICapture;
class IEventProvider;
} // namespace Korva::Core

namespace Korva::System {
class IFileLoader;
class IFileSaver;
} // namespace Korva::System

namespace Korva::DataModel {
class IObjectStateLock;
} // namespace Korva::DataModel

namespace Korva::Audio::DSP {
class IConstFilterProductInfo;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::Plugin {
class IAudioProcessor;
class IPluginEditor;
class IPreset;
class IPresetsManager;

// A plug-in as a whole, hosted or built in: its state document, its
// processor, its editor and presets, and the lock under which a caller
// changes its state in several steps. Deleted through this interface by
// whoever owns it. The optional faces answer null when the plug-in has none.
class IAudioPlugin : public virtual Serialization::ISerializable
{
public:
  // The interface half of every built-in and product factory key.
  static const char* GetInterfaceId() { return "{E900AD5C-B0A3-480f-A963-328411029EE6}"; }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override = 0;
  ~IAudioPlugin() override = default;
  virtual const DSP::IConstFilterProductInfo& GetProductInfo() const = 0;
  virtual const char* GetTypeName() const = 0;
  virtual IAudioProcessor& GetAudioProcessor() = 0;
  virtual IPluginEditor* GetEditor() = 0;
  virtual Containers::IVector<IPreset>& GetPresets() = 0;
  // The preset file the host's file dialog loads and saves.
  virtual System::IFileLoader* GetPresetLoader() = 0;
  virtual System::IFileSaver* GetPresetSaver() = 0;
  virtual IPresetsManager* GetPresetsManager() = 0;
  // Nested: the first Lock suspends the plug-in's own state changes.
  virtual DataModel::IObjectStateLock* GetStateLock() = 0;
  // Raised when the plug-in's state changed.
  virtual Core::IEventProvider* GetNotificationEvent() = 0;
  // Capturing while the plug-in as a whole is being edited.
  virtual Core::ICapture* GetStatusCapture() = 0;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override = 0;
};
} // namespace Korva::Audio::Plugin

#pragma once

#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"
#include "Korva/Audio/VST3Host/Presets/VST3PresetFormat.h"
#include "Korva/System/Files/IFileLoader.h"
#include "Korva/System/Files/IFileSaver.h"

#include <string>

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::Audio::VST3Host {
class CVST3HostParamsAdapter;

// The ".vstpreset" loader and saver a hosted VST3 plug-in offers. Loading
// reads and checks the whole file first (every chunk inside the file, the
// class id that of this plug-in, a component chunk present) and hands the
// plug-in nothing from a file that fails; saving writes a temporary file next
// to the target and renames it over the target, so a failed save leaves the
// previous file as it was. Every failure is told to the message log when one
// is given. Runs on the thread the hosting core loads and saves presets on.
class CVST3PresetFile : public System::IFileLoader, public System::IFileSaver
{
public:
  explicit CVST3PresetFile(const Steinberg::FUID& classId, Core::IMessageLog* log = nullptr);
  CVST3PresetFile(const CVST3PresetFile&) = delete;
  CVST3PresetFile& operator=(const CVST3PresetFile&) = delete;
  ~CVST3PresetFile() override;

  // The adapter sets the plug-in once it has found its controller (which may
  // be null) and clears it first when it is destroyed. The host parameters
  // (when given) read their values again after every applied preset.
  void AttachPlugin(Steinberg::Vst::IComponent* component, Steinberg::Vst::IEditController* controller,
                    CVST3HostParamsAdapter* parameters = nullptr);
  void DetachPlugin() { AttachPlugin(nullptr, nullptr); }

  const char* GetFileFilter() const override { return "*.vstpreset"; }
  const char* GetDefaultFolder() const override { return m_defaultFolder.c_str(); }
  bool LoadFile(const char* path) override;
  bool SaveFile(const char* path) override;

  // The file of the plug-in's current state: its component state and, with
  // a controller, the controller's. False when the plug-in refuses.
  bool Capture(SVST3Preset& preset) const;
  // Applies a file read with ReadVST3Preset; false (nothing applied) when it
  // is not this class's or holds no component state.
  bool Apply(const SVST3Preset& preset);

private:
  bool Fail(const char* path, const char* reason) const;

  Steinberg::Vst::IComponent* m_component = nullptr;       // not owned
  Steinberg::Vst::IEditController* m_controller = nullptr; // not owned
  CVST3HostParamsAdapter* m_parameters = nullptr;          // not owned
  Steinberg::FUID m_classId;
  std::string m_classIdText;
  std::string m_defaultFolder;
  Core::IMessageLog* m_log;
};
} // namespace Korva::Audio::VST3Host

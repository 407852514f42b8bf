#pragma once

#include "Korva/Audio/VSTHost/VSTPresetFormat.h"
#include "Korva/System/IFileLoader.h"
#include "Korva/System/IFileSaver.h"
#include "Platform/VST2/VST2Interface.h"

#include <string>

namespace Korva::Audio::VSTHost {

// The ".fxp"/".fxb" loader and saver a hosted VST2 plug-in offers. Loading
// checks the whole file first (its kind, every bound, that it belongs to
// this plug-in by unique id, that its counts fit the plug-in's programs and
// parameters) and applies nothing to a file that fails; saving writes a
// temporary file next to the target and renames it over the target, so a
// failed save leaves the previous file as it was.
class CVSTPresetFile : public System::IFileLoader, public System::IFileSaver
{
public:
  explicit CVSTPresetFile(VST2::AEffect* effect);
  CVSTPresetFile(const CVSTPresetFile&) = delete;
  CVSTPresetFile& operator=(const CVSTPresetFile&) = delete;
  ~CVSTPresetFile() override;

  const char* GetFileFilter() const override { return "*.fxp;*.fxb"; }
  const char* GetDefaultFolder() const override { return m_defaultFolder.c_str(); }
  bool LoadFile(const char* path) override;
  bool SaveFile(const char* path) override;

  // The file of the plug-in's current state, as SaveFile writes it: a bank
  // or a single program.
  SVSTPreset Capture(bool bank);
  // Applies a file read with ReadVSTPreset; false (nothing applied) when it
  // does not fit this plug-in.
  bool Apply(const SVSTPreset& preset);

private:
  SVSTPresetProgram CaptureCurrentProgram();
  void ApplyProgram(const SVSTPresetProgram& program);
  bool Fits(const SVSTPreset& preset) const;

  VST2::AEffect* m_effect;
  std::string m_defaultFolder;
};

} // namespace Korva::Audio::VSTHost

#pragma once

#include "Korva/Audio/VSTHost/State/VSTPresetFormat.h"
#include "Korva/System/Files/IFileLoader.h"
#include "Korva/System/Files/IFileSaver.h"
#include "Platform/VST2/VST2Interface.h"

#include <string>

namespace Korva::Audio::VSTHost {

// The ".fxp"/".fxb" loader and saver a hosted VST2 plug-in offers. Loading
// checks the whole file first (its kind, every bound, that it belongs to
// this plug-in by unique id, that its counts fit the plug-in's programs and
// parameters) and applies nothing to a file that fails; saving writes a
// temporary file next to the target and renames it over the target, so a
// failed save leaves the previous file as it was.
//
// Beside a file of another plug-in, two kinds of file are refused although
// a reader could make something of them; both refusals are conservative,
// kept on purpose: a file whose chunk magic ("CcnK") and format magic
// ("FxCk", "FPCh", "FxBk", "FBCh") lie in different byte orders, and a bank
// whose program blocks hold different parameter counts (the blocks are
// found at the first one's size). Reading either by a guessed layout could
// set values on the wrong parameters.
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

#pragma once

#include "Korva/Audio/Plugin/State/IPreset.h"
#include "Korva/Containers/IFolder.h"
#include "Korva/Containers/IVector.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/Core/Text/CCharString.h"

namespace Korva::Audio::Plugin {

// A plug-in's presets: the factory and user lists with their folder trees,
// the current preset and the default one ("Default.preset" in the user
// presets folder). Names and paths are returned as new[] copies.
class IPresetsManager
{
public:
  virtual Containers::IVector<IPreset>& GetFactoryPresets() = 0;
  // Items are factory list positions.
  virtual const Containers::IFolder<int>& GetFactoryPresetsFolder() const = 0;
  virtual Containers::IVector<IPreset>& GetUserPresets() = 0;
  // Items are user list positions; the top-level sub-folders are the banks.
  virtual const Containers::IFolder<int>& GetUserPresetsFolder() const = 0;
  virtual void RescanUserPresets() = 0;
  virtual void LoadPreviousPreset() = 0;
  virtual char* GetCurrentPresetName() = 0;
  virtual char* GetCurrentPresetPath() = 0;
  virtual void LoadNextPreset() = 0;
  // -1 when the current state is no listed preset.
  virtual int GetCurrentPresetIndex() = 0;
  virtual Core::IEventProvider& GetPresetChangedEvent() = 0;
  virtual void SetCurrentPresetPath(const char* path) = 0;
  // context: the applicative context ("Preset" when null).
  virtual bool SavePreset(const char* path, const char* context) = 0;
  virtual bool LoadPreset(const char* path, const char* context) = 0;
  virtual bool SaveDefaultPreset() = 0;
  virtual bool LoadDefaultPreset() = 0;
  virtual void DeleteDefaultPreset() = 0;
  // Why the last LoadPreset found no preset, and why the last SavePreset or
  // SaveDefaultPreset wrote none, for the user's message ("" after a
  // success, or when the manager cannot tell).
  virtual Core::CCharString GetLastLoadError() const { return {}; }
  virtual Core::CCharString GetLastSaveError() const { return {}; }
  virtual ~IPresetsManager() = default;
};

} // namespace Korva::Audio::Plugin

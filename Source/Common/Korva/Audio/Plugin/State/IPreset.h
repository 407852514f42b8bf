#pragma once

namespace Korva::Audio::Plugin {

// One preset of a list (a preset file here; hosted formats have their own).
class IPreset
{
public:
  // A text owned by the preset.
  virtual const char* GetName() const = 0;
  // Loads the preset into its owner; false when it could not be read.
  virtual bool Load() = 0;
  virtual ~IPreset() = default;
};

} // namespace Korva::Audio::Plugin

#pragma once

#include "Korva/Audio/Plugin/State/IPreset.h"
#include "Korva/Core/Text/CCharString.h"

namespace Korva::Audio::Plugin {

class CPresetsManager;

// One ".preset" file found by a scan.
class CXMLPresetFile : public virtual IPreset
{
public:
  CXMLPresetFile(CPresetsManager* owner, int index, const char* path);
  ~CXMLPresetFile() override = default;

  const char* GetName() const override { return m_name.GetString(); }
  bool Load() override { return Load(nullptr); }
  // Asks the owner to load the file with the context ("Preset" when null)
  // and this preset's own index.
  bool Load(const char* context);

  // Sets the index and the path and names the preset after the file.
  void SetFile(int index, const char* path);
  const char* GetPath() const { return m_path.GetString(); }
  int GetIndex() const { return m_index; }

private:
  Core::CCharString m_path;
  Core::CCharString m_name;
  int m_index = -1;
  CPresetsManager* m_owner;
};

} // namespace Korva::Audio::Plugin

/*
 * Keeps a preset's path, name and list index in step, and leaves reading the file to the manager.
 */
#include "Korva/Audio/Plugin/State/CXMLPresetFile.h"

#include "Korva/Audio/Plugin/State/CPresetsManager.h"
#include "Korva/System/Files/PathUtilities.h"

namespace Korva::Audio::Plugin {

CXMLPresetFile::CXMLPresetFile(CPresetsManager* owner, int index, const char* path) : m_owner(owner)
{
  SetFile(index, path);
}

void CXMLPresetFile::SetFile(int index, const char* path)
{
  m_index = index;
  m_path = path;
  char* name = System::GetFileNameWithoutExtension(m_path);
  m_name = name;
  // The helper's new[] array belongs to this method, so it is freed here.
  delete[] name;
}

bool CXMLPresetFile::Load(const char* context)
{
  // With a negative index the manager looks the path up in its lists.
  return m_owner != nullptr && m_owner->LoadPresetFile(m_path.GetString(), context, m_index);
}

} // namespace Korva::Audio::Plugin

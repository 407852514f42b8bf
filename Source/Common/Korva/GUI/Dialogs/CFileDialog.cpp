/*
 * Collects what a caller sets on a file dialog and turns it into one SFileChoice, the only
 * settings besides the title that the chooser window receives. Run calls MakeChoice, passes the
 * result through the virtual RunModal, then completes the extension and copies the path to the
 * heap. Setters must come before Run, since the choice is a snapshot.
 */
#include "Korva/GUI/Dialogs/CFileDialog.h"

#include "Korva/GUI/Dialogs/CFileChooserWindow.h"
#include "Korva/System/Files/PathUtilities.h"

#include <algorithm>
#include <cstring>

namespace Korva::GUI::Dialogs {
namespace {
Core::CCharString Normalized(const char* path)
{
  Core::CCharString text(path != nullptr ? path : "");
  if (path != nullptr)
    System::NormalizePath(text);
  return text;
}

std::string FileNameOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

void CFileDialog::SetInitialDirectory(const char* path)
{
  m_folder = Normalized(path);
}

void CFileDialog::SetInitialFileName(const char* nameOrPath)
{
  m_name = Normalized(nameOrPath);
}

void CFileDialog::SetFileTypes(const char*, const char* patterns)
{
  // For "*.wav;*.aif" (11 characters) the fields are [0,5) and [6,11); start then becomes 12 and
  // the loop ends. A trailing ';' yields one last empty field, which is skipped.
  if (patterns == nullptr || *patterns == 0)
    return;
  const std::string list(patterns);
  size_t start = 0;
  while (start <= list.size())
  {
    const size_t end = std::min(list.find(';', start), list.size());
    std::string field = list.substr(start, end - start);
    for (size_t at = field.find("*."); at != std::string::npos; at = field.find("*."))
      field.erase(at, 2);
    // "*.*" has shrunk to "*" by now. Returning here ignores the fields after it.
    if (field == "*")
    {
      m_types.clear();
      m_everyFile = true;
      return;
    }
    if (!field.empty() && std::find(m_types.begin(), m_types.end(), field) == m_types.end())
    {
      m_types.push_back(field);
      m_everyFile = false;
    }
    start = end + 1;
  }
}

// A name given as a path (or with no folder) brings its own folder.
SFileChoice CFileDialog::MakeChoice() const
{
  SFileChoice choice;
  choice.folder = m_folder.GetString();
  choice.name = m_name.GetString();
  // A '/' in the name overrides the folder set separately: "/music/take.wav" gives folder
  // "/music/" and name "take.wav". Keeping the slash makes "/take.wav" open in "/" and not in an
  // empty folder.
  if (!choice.name.empty() && (choice.folder.empty() || choice.name.find('/') != std::string::npos))
  {
    const size_t slash = choice.name.find_last_of('/');
    choice.folder = slash == std::string::npos ? std::string() : choice.name.substr(0, slash + 1);
    choice.name = FileNameOf(choice.name);
  }
  choice.types = m_everyFile ? std::vector<std::string>() : m_types;
  choice.save = m_save;
  choice.defaultExtension = m_defaultExtension;
  choice.treatPackagesAsFolders = m_treatPackagesAsFolders;
  return choice;
}

std::string CFileDialog::WithDefaultExtension(const std::string& path, const std::string& extension)
{
  // Only the file name is searched, so a dot in a folder does not count: "/a.b/take" with "wav"
  // becomes "/a.b/take.wav".
  if (extension.empty() || FileNameOf(path).find('.') != std::string::npos)
    return path;
  return path + "." + extension;
}

bool CFileDialog::HasAllowedType(const std::string& name, const std::vector<std::string>& types)
{
  if (types.empty())
    return true;
  for (const std::string& type : types)
  {
    const std::string suffix = "." + type;
    // The strict size test keeps the backward comparison inside the name and demands something
    // before the dot: "take.WAV" matches "wav", ".wav" does not. The casts are needed because
    // tolower is undefined for negative char values.
    if (name.size() > suffix.size() &&
        std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                               std::tolower(static_cast<unsigned char>(b)); }))
      return true;
  }
  return false;
}

bool CFileDialog::RunModal(const SFileChoice& choice, std::string& path)
{
  CFileChooserWindow window(choice, m_title);
  return window.Run(path);
}

bool CFileDialog::Run(char*& path)
{
  path = nullptr;
  std::string chosen;
  if (!RunModal(MakeChoice(), chosen))
    return false;
  chosen = WithDefaultExtension(chosen, m_defaultExtension);
  path = new char[chosen.size() + 1];
  std::memcpy(path, chosen.c_str(), chosen.size() + 1);
  return true;
}

} // namespace Korva::GUI::Dialogs

#pragma once

#include "Korva/Core/Text/CCharString.h"

#include <string>
#include <vector>

namespace Korva::GUI::Dialogs {

// What a file dialog lets the user pick: the allowed extensions (none kept
// means every file), and the rules that turn the caller's folder and name
// into the folder the dialog opens in and the name it proposes.
struct SFileChoice
{
  std::string folder;
  std::string name;
  // Extensions without the dot ("wav", "tar.gz"); empty: every file.
  std::vector<std::string> types;
  // Without the dot; what a saved name that has none gets.
  std::string defaultExtension;
  bool save = false;
  bool treatPackagesAsFolders = true;
};

// The file-open and file-save dialogs' shared part: title, initial folder
// and name, allowed types and the default extension. Run shows the dialog
// (a window of our own, the same on every desktop) and hands back the path
// the user confirmed. GUI thread only; Run blocks in a modal loop.
class CFileDialog
{
public:
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;
  virtual ~CFileDialog() = default;

  void SetTitle(const char* title) { m_title = title != nullptr ? title : ""; }
  const std::string& GetTitle() const { return m_title; }
  // Null empties; otherwise normalised (slashes, '.' and '..' resolved).
  void SetInitialDirectory(const char* path);
  void SetInitialFileName(const char* nameOrPath);
  // Patterns separated by ';' ("*.wav;*.aif"): each adds its extension
  // (everything after "*.", inner dots kept); "*" or "*.*" allows every
  // file from then on. Empty fields add nothing. Calls add up. The
  // description is not shown.
  void SetFileTypes(const char* description, const char* patterns);
  void SetOptionFlag(bool) {}
  void SetTreatPackagesAsDirectories(bool treat) { m_treatPackagesAsFolders = treat; }
  // Without the dot; added to a confirmed name that has no extension.
  void SetDefaultExtension(const char* extension) { m_defaultExtension = extension != nullptr ? extension : ""; }

  // True with a new path the caller frees with delete[]; false (and null)
  // when the user cancelled.
  bool Run(char*& path);

  bool AllowsEveryFile() const { return m_everyFile; }
  const std::vector<std::string>& GetAllowedTypes() const { return m_types; }
  // The folder the dialog opens in and the name it proposes.
  SFileChoice MakeChoice() const;
  // The path with ".ext" added when its file name has no dot.
  static std::string WithDefaultExtension(const std::string& path, const std::string& extension);
  // Whether the name has one of the extensions (every name when none).
  static bool HasAllowedType(const std::string& name, const std::vector<std::string>& types);

protected:
  explicit CFileDialog(bool save) : m_save(save) {}
  // Shows the dialog for the choice; true with the confirmed path.
  virtual bool RunModal(const SFileChoice& choice, std::string& path);

private:
  bool m_save;
  std::string m_title;
  Core::CCharString m_folder;
  Core::CCharString m_name;
  std::string m_defaultExtension;
  std::vector<std::string> m_types;
  bool m_everyFile = true;
  bool m_treatPackagesAsFolders = true;
};

class CFileOpenDialog : public CFileDialog
{
public:
  CFileOpenDialog() : CFileDialog(false) {}
};

class CFileSaveDialog : public CFileDialog
{
public:
  CFileSaveDialog() : CFileDialog(true) {}
};

} // namespace Korva::GUI::Dialogs

/*
 * Runs the chooser window in folders-only mode and hands the confirmed path to the caller as a
 * heap copy. Run gets the path through the virtual RunModal, so an override replaces the window
 * but keeps the copying.
 */
#include "Korva/GUI/Dialogs/CFolderSelectDialog.h"

#include "Korva/GUI/Dialogs/CFileChooserWindow.h"
#include "Korva/System/Files/PathUtilities.h"

#include <cstring>

namespace Korva::GUI::Dialogs {

void CFolderSelectDialog::SetInitialFolder(const char* path)
{
  if (path == nullptr)
  {
    m_folder.clear();
    return;
  }
  Core::CCharString text(path);
  System::NormalizePath(text);
  m_folder = text.GetString();
}

bool CFolderSelectDialog::RunModal(std::string& path)
{
  SFileChoice choice;
  choice.folder = m_folder;
  CFileChooserWindow window(choice, std::string(), true);
  return window.Run(path);
}

bool CFolderSelectDialog::Run(IWindow*, char*& result)
{
  std::string path;
  if (!RunModal(path))
    return false;
  // The extra byte holds the terminator: "/tmp" takes five.
  result = new char[path.size() + 1];
  std::memcpy(result, path.c_str(), path.size() + 1);
  return true;
}

} // namespace Korva::GUI::Dialogs

#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/CCaptureText.h"
#include "Korva/GUI/Dialogs/CFileDialog.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CButton.h"
#include "Korva/GUI/Widgets/CTextEditBoxBase.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::GUI::Dialogs {

// The window of the file and folder dialogs, drawn by the toolkit: the
// folder shown, its sub-folders and the files of the allowed types (hidden
// entries left out), a name field (files), "Up", "Ok" and "Cancel". A
// double click opens a folder or confirms a file. Keys: Tab and Shift+Tab
// walk "Up", the list, the name field, "Cancel" and "Ok"; in the list the
// arrows and the page keys move the selection, Return opens the folder or
// confirms the file selected (with nothing selected, what Ok does) and
// Backspace goes up; Return in the name field confirms, Space or Return on
// a button presses it; Escape and the close box cancel. The file dialogs
// start in the name field, its name selected so that typing replaces it;
// the open dialog proposes only a file that is there (none otherwise), the
// folder dialog starts in the list.
//
// What is refused is said in the window's message line and the dialog
// stays: an empty name, a name with "/", a file to open that is not there
// or not of the allowed types. A name to save that is not of the allowed
// types gets the default extension (or the first allowed one), and saving
// over an existing file asks first. A folder chooser shows folders only
// and confirms the folder shown (or the one selected with Ok). GUI thread
// only.
class CFileChooserWindow : public CWindow
{
public:
  struct SEntry
  {
    std::string name;
    bool folder = false;
  };

  CFileChooserWindow(const SFileChoice& choice, const std::string& title, bool foldersOnly = false);
  ~CFileChooserWindow() override;

  // Shows the window modally; true with the confirmed path.
  bool Run(std::string& path);
  // The window whose Run is in progress (tests drive it); null for none.
  static CFileChooserWindow* GetRunning();

  const std::string& GetFolder() const { return m_folder; }
  const std::vector<SEntry>& GetEntries() const { return m_entries; }
  int GetSelected() const { return m_selected; }
  void Select(int index);
  // Into the entry (a folder), or up to the parent with "..".
  void Open(int index);
  void GoUp();
  std::string GetName() const { return m_nameValue.GetValue(); }
  void SetName(const char* name) { m_nameValue.SetValue(name); }
  // What Ok does: a selected folder with no name typed is opened;
  // otherwise the choice ends when it is valid (an existing file to open,
  // a name to save, a folder to choose).
  void Confirm();
  void Cancel();
  // What the message line says; empty when nothing was refused.
  const std::string& GetMessage() const { return m_message; }
  // The name a saved file gets: the default extension (or the first
  // allowed one) added when it is not of the allowed types.
  static std::string NameToSave(const std::string& name, const SFileChoice& choice);

protected:
  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override;

private:
  class CListView;
  void ReadFolder();
  void MoveSelection(int delta);
  // Return on the list: into a folder, or the file confirmed.
  void ActivateSelected();
  void ConfirmFile(const std::string& name);
  void ConfirmPath(const std::string& typed);
  // Asks whether to replace an existing file; true to go on.
  bool MayReplace(const std::string& path, const std::string& name);
  void Refuse(std::string message);
  void Finish(bool confirmed, std::string path);
  void Layout();

  SFileChoice m_choice;
  bool m_foldersOnly;
  std::string m_folder;
  std::vector<SEntry> m_entries;
  int m_selected = -1;
  bool m_confirmed = false;
  std::string m_path;
  std::string m_message;
  DataModel::CCaptureText m_nameValue;
  std::unique_ptr<CListView> m_list;
  std::unique_ptr<CWidget> m_content;
  Widgets::CTextEditBoxBase m_name{m_nameValue};
  Widgets::CButton m_up;
  Widgets::CButton m_ok;
  Widgets::CButton m_cancel;
  Core::TCommand<CFileChooserWindow> m_upCommand{this, &CFileChooserWindow::GoUp};
  Core::TCommand<CFileChooserWindow> m_okCommand{this, &CFileChooserWindow::Confirm};
  Core::TCommand<CFileChooserWindow> m_cancelCommand{this, &CFileChooserWindow::Cancel};
  Core::TCommand<CFileChooserWindow> m_nameEnterCommand{this, &CFileChooserWindow::Confirm};
};

} // namespace Korva::GUI::Dialogs

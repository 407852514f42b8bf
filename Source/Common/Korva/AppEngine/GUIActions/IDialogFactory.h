#pragma once

#include <memory>

namespace Korva::GUI::Dialogs {
class CColorDialog;
class CFileDialog;
class CFolderSelectDialog;
} // namespace Korva::GUI::Dialogs

namespace Korva::AppEngine::GUIActions {
// Makes the dialogs the GUI actions show: the toolkit's by default; tests
// hand an action one that scripts the user's answers.
class IDialogFactory
{
public:
  virtual std::unique_ptr<GUI::Dialogs::CFileDialog> CreateFileDialog(bool save) = 0;
  virtual std::unique_ptr<GUI::Dialogs::CFolderSelectDialog> CreateFolderDialog() = 0;
  virtual ~IDialogFactory() = default;
};

// The toolkit's dialogs.
IDialogFactory& GetToolkitDialogs();
} // namespace Korva::AppEngine::GUIActions

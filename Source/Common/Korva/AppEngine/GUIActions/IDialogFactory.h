#pragma once

#include <memory>

namespace Korva::Core {
class CColor;
}
namespace Korva::GUI::Dialogs {
class IColorDialogCallback;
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
  // Shows the modal colour dialog from initial, telling callback of every
  // colour picked; false when it could not be shown.
  virtual bool ShowColorDialog(const Core::CColor& initial, GUI::Dialogs::IColorDialogCallback& callback) = 0;
  virtual ~IDialogFactory() = default;
};

// The toolkit's dialogs.
IDialogFactory& GetToolkitDialogs();
} // namespace Korva::AppEngine::GUIActions

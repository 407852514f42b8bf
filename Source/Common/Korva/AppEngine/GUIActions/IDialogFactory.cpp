/*
 * Supplies the toolkit's real dialogs through one shared, stateless factory.
 */
#include "Korva/AppEngine/GUIActions/IDialogFactory.h"

#include "Korva/GUI/Dialogs/CColorDialog.h"
#include "Korva/GUI/Dialogs/CFileDialog.h"
#include "Korva/GUI/Dialogs/CFolderSelectDialog.h"

namespace Korva::AppEngine::GUIActions {
namespace {
class CToolkitDialogs : public IDialogFactory
{
public:
  // The caller gets a new dialog each time and owns it; both kinds come back as their common base.
  std::unique_ptr<GUI::Dialogs::CFileDialog> CreateFileDialog(bool save) override
  {
    if (save)
      return std::make_unique<GUI::Dialogs::CFileSaveDialog>();
    return std::make_unique<GUI::Dialogs::CFileOpenDialog>();
  }
  std::unique_ptr<GUI::Dialogs::CFolderSelectDialog> CreateFolderDialog() override
  {
    return std::make_unique<GUI::Dialogs::CFolderSelectDialog>();
  }
  // The dialog lives only for this call, so callback has to stay valid just until Show returns.
  bool ShowColorDialog(const Core::CColor& initial, GUI::Dialogs::IColorDialogCallback& callback) override
  {
    GUI::Dialogs::CColorDialog dialog;
    dialog.SetInitialColor(&initial);
    return dialog.Show(nullptr, callback);
  }
};
} // namespace

IDialogFactory& GetToolkitDialogs()
{
  // Built on first use and never destroyed before program end, so borrowed references stay valid.
  static CToolkitDialogs dialogs;
  return dialogs;
}
} // namespace Korva::AppEngine::GUIActions

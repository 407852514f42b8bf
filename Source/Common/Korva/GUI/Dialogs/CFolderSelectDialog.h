#pragma once

#include <string>

namespace Korva::GUI {
class IWindow;
}

namespace Korva::GUI::Dialogs {

// Asks for a folder in the file dialogs' window, folders only. GUI thread
// only; Run blocks in a modal loop.
class CFolderSelectDialog
{
public:
  virtual ~CFolderSelectDialog() = default;
  // Null empties; otherwise normalised.
  void SetInitialFolder(const char* path);
  const std::string& GetInitialFolder() const { return m_folder; }
  // True with a new path the caller frees with delete[]; otherwise false
  // and the result is left alone. The parent is not used.
  bool Run(IWindow* parent, char*& result);

protected:
  virtual bool RunModal(std::string& path);

private:
  std::string m_folder;
};

} // namespace Korva::GUI::Dialogs

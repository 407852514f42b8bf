#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/LightWidgets/CTextLightWidget.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CButton.h"
#include "Korva/GUI/Widgets/CDropDownListWidgetBase.h"

#include <string>
#include <vector>

namespace Korva::GUI::Dialogs {

// A modal choice: a message, a drop-down list of items (the first
// selected) and "Ok" and "Cancel". Ok confirms the selected index, Cancel
// refuses it; Escape or the close box refuse with index -1. Every run
// starts unconfirmed. GUI thread only; RunModal blocks in a modal loop.
class CDropDownDialog : public CWindow
{
public:
  CDropDownDialog();
  ~CDropDownDialog() override;

  void SetMessage(const char* text);
  // Null adds an empty item.
  void AddItem(const char* text);
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  int GetLongestItemLength() const { return m_longest; }
  // True when confirmed, with the index chosen (-1 when none).
  bool RunModal(int* chosenIndex);
  // The controls, for tests.
  Widgets::CDropDownList& GetList() { return m_list; }
  Widgets::CButton& GetOkButton() { return m_ok; }
  Widgets::CButton& GetCancelButton() { return m_cancel; }

protected:
  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override;

private:
  void OnOk();
  void OnCancel();
  using CWindow::RunModal;

  LightWidgets::CTextLightWidget m_message{true, true};
  CLightWidgetAdapter m_messageHost{&m_message, false};
  Widgets::CDropDownList m_list;
  Widgets::CButton m_ok;
  Widgets::CButton m_cancel;
  std::unique_ptr<CWidget> m_content;
  Core::TCommand<CDropDownDialog> m_okCommand{this, &CDropDownDialog::OnOk};
  Core::TCommand<CDropDownDialog> m_cancelCommand{this, &CDropDownDialog::OnCancel};
  bool m_confirmed = false;
  std::vector<std::string> m_items;
  int m_longest = 0;
  int m_chosen = -1;
};

} // namespace Korva::GUI::Dialogs

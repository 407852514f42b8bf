#include "Korva/GUI/Dialogs/CDropDownDialog.h"

#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <algorithm>
#include <cstring>

namespace Korva::GUI::Dialogs {
namespace CP = Widgets::ControlPainter;
namespace NG = Platform::NativeGUI;
namespace {
constexpr int kMarginX = 20;
constexpr int kMarginY = 10;
constexpr int kSpacing = 5;

} // namespace

CDropDownDialog::CDropDownDialog()
{
  GetDefaultButtonManager().AddButton(&m_ok);
  GetDefaultButtonManager().AddButton(&m_cancel);
  SetCloseOnEscape(true);
  m_ok.SetText("Ok");
  m_cancel.SetText("Cancel");
  m_ok.GetClickedEvent().AddListener(&m_okCommand);
  m_cancel.GetClickedEvent().AddListener(&m_cancelCommand);
}

CDropDownDialog::~CDropDownDialog()
{
  GetDefaultButtonManager().RemoveAllButtons();
  m_ok.GetClickedEvent().RemoveListener(&m_okCommand);
  m_cancel.GetClickedEvent().RemoveListener(&m_cancelCommand);
  if (HasNativeWindow())
    CWindowBase::Close();
}

void CDropDownDialog::SetMessage(const char* text)
{
  m_message.GetText().SetValue(text);
}

void CDropDownDialog::AddItem(const char* text)
{
  m_items.emplace_back(text != nullptr ? text : "");
  if (text != nullptr)
    m_longest = std::max(m_longest, static_cast<int>(std::strlen(text)));
}

// A run that ends by Escape or the close box must not report an earlier
// run's confirmation.
bool CDropDownDialog::RunModal(int* chosenIndex)
{
  m_confirmed = false;
  m_chosen = -1;
  if (HasNativeWindow() || Create(static_cast<NG::INativeWindow*>(nullptr)))
    CWindow::RunModal();
  if (HasNativeWindow())
    CWindowBase::Close();
  if (chosenIndex != nullptr)
    *chosenIndex = m_chosen;
  return m_confirmed;
}

// Laid out once: message, the list across, a gap, then Ok and Cancel at
// the right; the window takes the size of what it holds.
bool CDropDownDialog::CreateNative(NG::INativeWindow* parent)
{
  if (!CreateNativeWindow(parent, NG::kWindowCloseBox | NG::kWindowTitleBar))
    return false;
  m_content = std::make_unique<CDialogBackground>();
  const Core::C2DSize message = m_message.GetGraphics()->GetSize();
  const Core::C2DSize button = m_ok.GetSize();
  const int width = std::max({message.width, 2 * button.width + 10, 240}) + 2 * kMarginX;
  const int inner = width - 2 * kMarginX;
  int y = kMarginY;
  m_message.SetSize(message);
  m_messageHost.SetSize(message);
  m_messageHost.SetPosition(Core::C2DPoint(kMarginX, y));
  y += message.height + kSpacing;
  m_list.SetPosition(Core::C2DPoint(kMarginX, y));
  m_list.SetSize(Core::C2DSize(inner, 25));
  y += 25 + kSpacing + kSpacing;
  m_cancel.SetPosition(Core::C2DPoint(width - kMarginX - button.width, y));
  m_ok.SetPosition(Core::C2DPoint(width - kMarginX - 2 * button.width - 10, y));
  y += button.height + kMarginY;
  m_content->SetSize(Core::C2DSize(width, y));
  if (NG::INativeWindow* window = GetNativeWindow())
    window->SetContentSize({width, y});
  if (!m_content->Create(static_cast<IWindow&>(*this)))
    return false;
  m_list.CreateIn(*m_content);
  m_list.SetMaxVisibleItems(GetItemCount(), m_longest);
  for (const std::string& item : m_items)
    m_list.AddItem(item.c_str());
  m_list.SelectItem(0);
  m_ok.CreateIn(*m_content);
  m_cancel.CreateIn(*m_content);
  m_messageHost.CreateIn(*m_content);
  GetDefaultButtonManager().SetDefaultButton(&m_ok);
  CenterWindow(*this);
  m_list.SetFocus(true);
  return true;
}

void CDropDownDialog::OnOk()
{
  m_confirmed = true;
  m_chosen = m_list.GetSelectedIndex();
  Close();
}

void CDropDownDialog::OnCancel()
{
  m_confirmed = false;
  m_chosen = m_list.GetSelectedIndex();
  Close();
}

} // namespace Korva::GUI::Dialogs

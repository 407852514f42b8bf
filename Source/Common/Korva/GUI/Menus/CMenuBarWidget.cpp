#include "Korva/GUI/Menus/CMenuBarWidget.h"

#include <cctype>
#include <cmath>

#include "Korva/GUI/Interfaces/IMenu.h"
#include "Korva/GUI/Widgets/CPopupList.h"
#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Platform/NativeGUI/INativeMenu.h"
#include "Platform/NativeGUI/INativeView.h"
#include "Platform/NativeGUI/NativeGUITypes.h"

namespace Korva::GUI {
namespace CP = Widgets::ControlPainter;
namespace NG = Platform::NativeGUI;

namespace {
constexpr int kTitlePadding = 10;
constexpr uint32_t kShift = NG::ModifierBit(1);
constexpr uint32_t kControl = NG::ModifierBit(3);

// The item of the menu or its sub-menus whose key equivalent is the key.
bool ChooseByKey(NG::INativeMenu& menu, char key, bool shift)
{
  for (int index = 0; index < menu.GetItemCount(); ++index)
  {
    if (NG::INativeMenu* sub = menu.GetSubMenu(index); sub != nullptr)
    {
      if (ChooseByKey(*sub, key, shift))
        return true;
      continue;
    }
    const std::string equivalent = menu.GetItemKeyEquivalent(index);
    if (equivalent.size() != 1 || !menu.IsItemEnabled(index))
      continue;
    const char wanted = equivalent[0];
    const bool wantsShift = std::isupper(static_cast<unsigned char>(wanted)) != 0;
    if (std::tolower(static_cast<unsigned char>(wanted)) != std::tolower(static_cast<unsigned char>(key)) ||
        wantsShift != shift)
      continue;
    if (NG::INativeMenuClient* client = menu.GetClient(); client != nullptr)
      client->OnNativeMenuItemChosen(menu, index);
    return true;
  }
  return false;
}
} // namespace

void CMenuBarWidget::SetMenu(IMenu* menu, const char* applicationName)
{
  m_menu = menu;
  m_applicationName = applicationName != nullptr ? applicationName : "";
  LayOutTitles();
  Invalidate();
}

void CMenuBarWidget::LayOutTitles()
{
  m_titles.clear();
  NG::INativeMenu* native = m_menu != nullptr ? m_menu->GetNativeMenu() : nullptr;
  int left = 0;
  for (int index = 0; native != nullptr && index < native->GetItemCount(); ++index)
  {
    NG::INativeMenu* sub = native->GetSubMenu(index);
    if (sub == nullptr)
      continue;
    STitle title;
    title.text = native->GetItemTitle(index);
    if (title.text.empty())
      title.text = sub->GetTitle();
    if (title.text.empty())
      title.text = m_applicationName;
    title.menu = sub;
    title.left = left;
    title.width = static_cast<int>(std::ceil(CP::MeasureTextWidth(title.text.c_str()))) + 2 * kTitlePadding;
    left += title.width;
    m_titles.push_back(std::move(title));
  }
}

void CMenuBarWidget::OpenMenu(int index)
{
  NG::INativeView* view = GetNativeView();
  if (view == nullptr || index < 0 || index >= GetTitleCount())
    return;
  const STitle& title = m_titles[static_cast<size_t>(index)];
  NG::INativeMenu& menu = *title.menu;
  const NG::SPoint below = view->ConvertToScreen({title.left, GetSize().height});
  m_open = index;
  Invalidate();
  const std::shared_ptr<bool> alive = GetAliveFlag();
  NG::INativeMenu* chosenMenu = nullptr;
  const int chosen =
    Widgets::CPopupList::Track(menu, Core::C2DPoint(below.x, below.y), -1, title.width, nullptr, &chosenMenu);
  if (!*alive)
    return;
  m_open = -1;
  Invalidate();
  // A choice in a sub-list belongs to that list's menu.
  NG::INativeMenu* owner = chosenMenu != nullptr ? chosenMenu : &menu;
  if (chosen >= 0 && owner->GetClient() != nullptr)
    owner->GetClient()->OnNativeMenuItemChosen(*owner, chosen);
}

bool CMenuBarWidget::HandleKeyEquivalent(const NG::SKeyEvent& event)
{
  NG::INativeMenu* native = m_menu != nullptr ? m_menu->GetNativeMenu() : nullptr;
  if (native == nullptr || event.kind != NG::EKeyEventKind::kKeyDown || (event.modifiers & kControl) == 0 ||
      event.characters.size() != 1)
    return false;
  return ChooseByKey(*native, event.characters[0], (event.modifiers & kShift) != 0);
}

void CMenuBarWidget::OnLeftButtonDown(const IMouseEvent& event)
{
  const int x = static_cast<int>(event.GetPosition().x);
  for (int index = 0; index < GetTitleCount(); ++index)
    if (x >= GetTitleLeft(index) && x < GetTitleLeft(index) + m_titles[static_cast<size_t>(index)].width)
    {
      OpenMenu(index);
      return;
    }
}

void CMenuBarWidget::DrawNative(cairo_t* context, const NG::SRect&)
{
  Graphics::CairoDrawSurface surface(context);
  const Core::C2DSize size = GetSize();
  CP::FillRect(surface, Core::C2DRectangle(0, 0, size.width, size.height), CP::SystemColor(2));
  CP::FillRect(surface, Core::C2DRectangle(0, size.height - 1, size.width, 1), Core::CColor(190, 190, 190));
  for (int index = 0; index < GetTitleCount(); ++index)
  {
    const STitle& title = m_titles[static_cast<size_t>(index)];
    const Core::C2DRectangle area(title.left, 0, title.width, size.height - 1);
    if (index == m_open)
      CP::FillRect(surface, area, Core::CColor(200, 215, 235));
    CP::DrawText(surface, title.text.c_str(), area, CP::EAlign::kCenter, CP::SystemColor(0));
  }
}
} // namespace Korva::GUI

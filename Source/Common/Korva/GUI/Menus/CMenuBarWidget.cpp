/*
 * Draws a row of titles from a menu's sub-menus and turns clicks and keys into open lists or
 * chosen items. SetMenu builds the title list that drawing, hit testing and mnemonics share, so
 * title indices count sub-menus, not menu items. Clicks and menu keys meet in OpenMenu, which
 * stays inside a tracking loop until the list closes and then hands the choice to the client of
 * the menu it came from. Key equivalents skip the titles and search the native menu tree. A choice
 * may destroy the widget, so the callers of OpenMenu touch no member after it returns.
 */
#include "Korva/GUI/Menus/CMenuBarWidget.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/GUI/InputEvents.h"
#include "Korva/GUI/Interfaces/IMenu.h"
#include "Korva/GUI/Widgets/CPopupList.h"
#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Graphics/Text/IFont.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/INativeMenu.h"
#include "Platform/NativeGUI/INativeView.h"
#include "Platform/NativeGUI/NativeGUITypes.h"

namespace Korva::GUI {
namespace CP = Widgets::ControlPainter;
namespace NG = Platform::NativeGUI;

namespace {
constexpr int kTitlePadding = 10;
constexpr uint32_t kAlt = NG::ModifierBit(0);
constexpr uint32_t kShift = NG::ModifierBit(1);
constexpr uint32_t kCommand = NG::ModifierBit(2);
constexpr uint32_t kControl = NG::ModifierBit(3);
constexpr int kKeyF10 = Keys::kKeyF1 + 9;

// The item the keys light first: the first that can be chosen or opened.
int FirstSelectable(const NG::INativeMenu& menu)
{
  // A disabled item or a separator is passed over; a menu with nothing to light gives -1, the
  // value OpenMenu also passes for a menu opened by mouse.
  for (int index = 0; index < menu.GetItemCount(); ++index)
    if (!menu.IsSeparator(index) && menu.IsItemEnabled(index))
      return index;
  return -1;
}

// The item of the menu or its sub-menus whose key equivalent is the key.
bool ChooseByKey(NG::INativeMenu& menu, char key, bool shift)
{
  // The search goes depth first in item order, so the first match wins when two items share a key.
  // A sub-menu's own entry is never compared, only its items.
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
    // The case of the equivalent says whether Shift must be down, while the letters are compared
    // without case. So "z" takes z with no Shift, "Z" takes z or Z with Shift, and "," is refused
    // when Shift is held.
    const bool wantsShift = std::isupper(static_cast<unsigned char>(wanted)) != 0;
    if (std::tolower(static_cast<unsigned char>(wanted)) != std::tolower(static_cast<unsigned char>(key)) ||
        wantsShift != shift)
      continue;
    // The owning menu's client gets the choice, as for a click. The key counts as taken even if
    // that menu has no client.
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

// Rebuilds the titles from the native menu as it is now; only SetMenu calls this, so sub-menus
// added or renamed later show after another SetMenu. Items without a sub-menu get no title.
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
    // The text width is rounded up so that the padding is never eaten into: 24.3 becomes 25 + 20 =
    // 45, and the next title starts at 45.
    title.width = static_cast<int>(std::ceil(CP::MeasureTextWidth(title.text.c_str()))) + 2 * kTitlePadding;
    left += title.width;
    m_titles.push_back(std::move(title));
  }
  ChooseMnemonics();
}

// Each title's first letter or digit that no title before it took.
void CMenuBarWidget::ChooseMnemonics()
{
  // Earlier titles choose first: for "File", "Edit", "Format" the letters are f, e and, as f is
  // taken, o at position 1. A title whose letters are all taken keeps 0 and npos.
  std::string taken;
  for (STitle& title : m_titles)
  {
    const std::string folded = CoreUtilities::ToLowerASCII(title.text);
    for (size_t at = 0; at < folded.size(); ++at)
    {
      const auto c = static_cast<unsigned char>(folded[at]);
      // Bytes from 0x80 up belong to multi-byte characters, which one typed byte could not match.
      if (c >= 0x80 || std::isalnum(c) == 0 || taken.find(folded[at]) != std::string::npos)
        continue;
      title.mnemonic = folded[at];
      title.mnemonicAt = at;
      taken += title.mnemonic;
      break;
    }
  }
}

int CMenuBarWidget::FindMnemonic(char letter) const
{
  const char folded = CoreUtilities::ToLowerASCII(std::string(1, letter))[0];
  // A title without a mnemonic holds 0, so 0 is ruled out before comparing.
  for (int index = 0; index < GetTitleCount(); ++index)
    if (const char mnemonic = m_titles[static_cast<size_t>(index)].mnemonic; mnemonic != 0 && mnemonic == folded)
      return index;
  return -1;
}

void CMenuBarWidget::SetShowMnemonics(bool show)
{
  if (show == m_showMnemonics)
    return;
  m_showMnemonics = show;
  Invalidate();
}

// Left and Right in the open menu end its list and open the one beside,
// with its first item lit as the keys got there.
void CMenuBarWidget::OpenMenu(int index, bool byKeys)
{
  NG::INativeView* view = GetNativeView();
  if (view == nullptr || index < 0 || index >= GetTitleCount())
    return;
  // The copy of the flag outlives the widget, so it can still be read after Track if something run
  // meanwhile deleted the bar.
  const std::shared_ptr<bool> alive = GetAliveFlag();
  NG::INativeMenu* menu = nullptr;
  NG::INativeMenu* chosenMenu = nullptr;
  int chosen = -1;
  int sideStep = 0;
  do
  {
    const STitle& title = m_titles[static_cast<size_t>(index)];
    menu = title.menu;
    const NG::SPoint below = view->ConvertToScreen({title.left, GetSize().height});
    m_open = index;
    // A menu opened by mouse leaves the underlines as they were; one reached by keys turns them
    // on.
    SetShowMnemonics(m_showMnemonics || byKeys);
    Invalidate();
    chosen = Widgets::CPopupList::Track(*menu, Core::C2DPoint(below.x, below.y), byKeys ? FirstSelectable(*menu) : -1,
                                        title.width, nullptr, &chosenMenu, &sideStep);
    if (!*alive)
      return;
    // The titles may have been laid out anew while the list was open, so the count is read again
    // before it is used as a divisor or a bound.
    const int count = GetTitleCount();
    if (count == 0 || index >= count)
      break;
    // Adding count keeps the sum from going negative: a step of -1 from title 0 of 4 gives (0 - 1
    // + 4) % 4 = 3.
    index = (index + sideStep + count) % count;
    byKeys = true;
  } while (sideStep != 0);
  // The bar is put back to its closed look before the client is called, because the chosen action
  // may delete the widget.
  m_open = -1;
  SetShowMnemonics(false);
  Invalidate();
  // A choice in a sub-list belongs to that list's menu.
  NG::INativeMenu* owner = chosenMenu != nullptr ? chosenMenu : menu;
  if (chosen >= 0 && owner != nullptr && owner->GetClient() != nullptr)
    owner->GetClient()->OnNativeMenuItemChosen(*owner, chosen);
}

// Alt shows the mnemonics while it is held; released with no key pressed
// meanwhile (and no button held: an Alt-drag is no tap) it opens the first
// menu.
bool CMenuBarWidget::HandleMenuKey(const NG::SKeyEvent& event)
{
  if (GetTitleCount() == 0 || GetNativeView() == nullptr || !IsVisible())
    return false;
  if (event.kind == NG::EKeyEventKind::kModifiersChanged)
  {
    // A change of any other modifier spoils the tap, so Alt+Shift pressed and released opens
    // nothing.
    if (event.keyCode != Keys::kKeyAlt)
    {
      m_altAlone = false;
      return false;
    }
    if ((event.modifiers & kAlt) != 0)
    {
      // Alt counts as alone only if no other modifier was already down. The event is not consumed,
      // so others still see the press.
      m_altAlone = event.modifiers == kAlt;
      SetShowMnemonics(true);
      return false;
    }
    SetShowMnemonics(false);
    // The underlines go first, and OpenMenu brings them back if this was a tap. The result sits in
    // a local because the widget may be gone when OpenMenu returns.
    const bool tapped = m_altAlone && event.modifiers == 0 && !NG::GetNativeGUI().IsMouseButtonDown(0) &&
                        !NG::GetNativeGUI().IsMouseButtonDown(1) && !NG::GetNativeGUI().IsMouseButtonDown(2);
    m_altAlone = false;
    if (tapped)
      OpenMenu(0, true);
    return tapped;
  }
  if (event.kind != NG::EKeyEventKind::kKeyDown)
    return false;
  // Any key pressed while Alt is down cancels the tap, so letting go of Alt after Alt+F does not
  // open the first menu as well.
  m_altAlone = false;
  if (event.keyCode == kKeyF10 && (event.modifiers & (kAlt | kShift | kCommand | kControl)) == 0)
  {
    OpenMenu(0, true);
    return true;
  }
  // Alt must be the sole modifier here, unlike F10 above, which only rules out the four listed.
  if (event.modifiers != kAlt || event.characters.size() != 1)
    return false;
  const int index = FindMnemonic(event.characters[0]);
  if (index < 0)
    return false;
  OpenMenu(index, true);
  return true;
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
  // Each title owns its left edge but not its right one, so neighbours never both claim a point:
  // with a first title 45 wide, x = 45 hits the second.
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
  // The whole strip is painted whatever part is dirty. Later fills cover earlier ones, so the
  // order is background, bottom line, highlight, text, underline; title areas stop one unit short
  // to spare the bottom line.
  CP::FillRect(surface, Core::C2DRectangle(0, 0, size.width, size.height), CP::SystemColor(2));
  CP::FillRect(surface, Core::C2DRectangle(0, size.height - 1, size.width, 1), Core::CColor(190, 190, 190));
  for (int index = 0; index < GetTitleCount(); ++index)
  {
    const STitle& title = m_titles[static_cast<size_t>(index)];
    const Core::C2DRectangle area(title.left, 0, title.width, size.height - 1);
    if (index == m_open)
      CP::FillRect(surface, area, Core::CColor(200, 215, 235));
    CP::DrawText(surface, title.text.c_str(), area, CP::EAlign::kCenter, CP::SystemColor(0));
    if (m_showMnemonics)
      DrawMnemonic(surface, title, size.height - 1);
  }
}

// A line under the mnemonic's letter, where DrawText put it.
void CMenuBarWidget::DrawMnemonic(Graphics::IDrawSurface& surface, const STitle& title, int height) const
{
  if (title.mnemonicAt == std::string::npos)
    return;
  const double textWidth = CP::MeasureTextWidth(title.text.c_str());
  const double before = CP::MeasureTextWidth(title.text.substr(0, title.mnemonicAt).c_str());
  const double letter = CP::MeasureTextWidth(title.text.substr(title.mnemonicAt, 1).c_str());
  // Repeats the centring of the text: a 24.3 wide text in a title 45 wide starts 10.35 in, and the
  // width of the text before the letter is added to that.
  const double x = title.left + (title.width - textWidth) / 2 + before;
  const double baseline = (height + CP::GetControlFont().GetNativeSize(nullptr) * 0.72) / 2;
  const Core::C2DRectangle line(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(baseline)) + 2,
                                std::max(1, static_cast<int>(std::lround(letter))), 1);
  CP::FillRect(surface, line, CP::SystemColor(0));
}
} // namespace Korva::GUI

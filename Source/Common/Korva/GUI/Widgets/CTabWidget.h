#pragma once

#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Native/CWidget.h"

#include <string>
#include <vector>

namespace Korva::GUI::Widgets {

// Pages under a row of tabs drawn by the toolkit: a click on a tab (or
// SelectTab) shows its page and hides the others; with the focus, the left
// and right arrows show the tab beside, and the selected tab shows the
// focus. The pages are widgets
// made inside the tab widget (AddTab makes a page that has no view yet);
// the content area leaves the margins of GetContentMargins around them.
// Removing the tabs reports no selection. GUI thread only.
class CTabWidget : public CWidget
{
public:
  static constexpr int kTabHeight = 24;

  CTabWidget();

  void AddTab(IWidget& page, const char* label);
  // Shows the tab when it exists; otherwise only the index is kept.
  void SelectTab(int index);
  // The tab shown; without tabs, the index last kept.
  int GetSelectedTab() const;
  int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
  void RemoveAllTabs();
  void GetContentMargins(int& left, int& top, int& right, int& bottom) const;

  IMouseTarget& GetMouseTarget() override { return m_mouse; }
  IKeyboardTarget& GetKeyboardTarget() override { return m_keys; }

protected:
  bool CreateNative(IWidget& parent) override;
  void DrawNative(cairo_t* context, const Platform::NativeGUI::SRect& dirty) override;
  void OnNativeResize() override;

private:
  struct STab
  {
    IWidget* page;
    std::string label;
  };
  void ShowPage(int index);
  void PlacePages();
  int TabAt(const Core::C2DPoint& point) const;

  class CMouse : public CMouseTarget
  {
  public:
    explicit CMouse(CTabWidget& tabs) : m_tabs(tabs) {}
    void OnLeftButtonDown(const IMouseEvent& event) override;

  private:
    CTabWidget& m_tabs;
  };

  class CKeys : public CKeyboardTarget
  {
  public:
    explicit CKeys(CTabWidget& tabs) : m_tabs(tabs) {}
    bool HandlesKey(const IKeyEvent& event) override;
    void OnKeyDown(const IKeyEvent& event) override;

  private:
    CTabWidget& m_tabs;
  };

  std::vector<STab> m_tabs;
  int m_selected = -1;
  CMouse m_mouse{*this};
  CKeys m_keys{*this};
};

} // namespace Korva::GUI::Widgets

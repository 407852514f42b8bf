#pragma once

#include "Korva/GUI/Widgets/CTooltipBase.h"

#include <memory>
#include <utility>
#include <vector>

namespace Korva::AppEngine {
// The tooltip of one level of a skin: the texts of the light widgets that
// share it, each shown over its own widget. A tooltip opened in a view
// covers the whole view first, and the latest area wins where areas
// overlap, so the widgets' areas wait until it is opened and are added
// after. Owns the texts given to it. GUI thread only.
class CSkinTooltip : public GUI::Widgets::CTooltipBase
{
public:
  // defaultText (owned, may be null) shows over the whole view.
  explicit CSkinTooltip(CText* defaultText) : CTooltipBase(defaultText, true) {}
  // text (owned) shows over widget.
  void AddWidgetText(GUI::IWidgetBase& widget, CText* text);
  bool CreateIn(GUI::IWidget& parent) override;
  bool Create(GUI::IWidget& widget) override;
  bool Create(GUI::IWindow& window) override;
  int GetPendingCount() const { return static_cast<int>(m_pending.size()); }

private:
  void AddPendingAreas();

  std::vector<std::pair<GUI::IWidgetBase*, std::unique_ptr<CText>>> m_pending;
};
} // namespace Korva::AppEngine

/*
 * Holds back widget texts until the tooltip is attached, then adds them as areas. All three ways
 * of opening run the base class first, because only that sets the attached widget AddPendingAreas
 * tests for.
 */
#include "Korva/AppEngine/SkinUI/CSkinTooltip.h"

namespace Korva::AppEngine {
void CSkinTooltip::AddWidgetText(GUI::IWidgetBase& widget, CText* text)
{
  if (GetAttachedWidget() != nullptr)
    (void)AddArea(widget, text, true);
  else
    m_pending.emplace_back(&widget, std::unique_ptr<CText>(text));
}

bool CSkinTooltip::CreateIn(GUI::IWidget& parent)
{
  const bool created = CTooltipBase::CreateIn(parent);
  AddPendingAreas();
  return created;
}

bool CSkinTooltip::Create(GUI::IWidget& widget)
{
  const bool created = CTooltipBase::Create(widget);
  AddPendingAreas();
  return created;
}

bool CSkinTooltip::Create(GUI::IWindow& window)
{
  const bool created = CTooltipBase::Create(window);
  AddPendingAreas();
  return created;
}

void CSkinTooltip::AddPendingAreas()
{
  // If opening attached nothing, the texts stay queued for a later attempt.
  if (GetAttachedWidget() == nullptr)
    return;
  // release() passes each text on to AddArea, leaving null pointers for clear() to drop.
  for (auto& [widget, text] : m_pending)
    (void)AddArea(*widget, text.release(), true);
  m_pending.clear();
}
} // namespace Korva::AppEngine

/*
 * Walks a parent's child widgets by index over its native subviews, in either direction. Start and
 * Last begin a walk, Next and Previous go on from the last hit, and Seek leaves no current widget
 * when it runs off an end.
 */
#include "Korva/GUI/Roots/CWidgetIterator.h"

#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/System/NativeUtilities.h"

namespace Korva::GUI {

void CWidgetIterator::Seek(int index, int step)
{
  m_current = nullptr;
  const Platform::NativeGUI::INativeView* view = m_parent.GetNativeView();
  if (view == nullptr)
    return;
  for (; index >= 0 && index < view->GetSubviewCount(); index += step)
    if (IWidget* widget = NativeUtilities::GetWidgetOfView(view->GetSubview(index)); widget != nullptr)
    {
      m_index = index;
      m_current = widget;
      return;
    }
}

void CWidgetIterator::Close()
{
  m_current = nullptr;
}

void CWidgetIterator::Start()
{
  Seek(0, 1);
}

void CWidgetIterator::Next()
{
  // Close leaves m_index as it was, so without this test the walk would resume.
  if (m_current != nullptr)
    Seek(m_index + 1, 1);
}

void CWidgetIterator::Last()
{
  const Platform::NativeGUI::INativeView* view = m_parent.GetNativeView();
  Seek(view != nullptr ? view->GetSubviewCount() - 1 : -1, -1);
}

void CWidgetIterator::Previous()
{
  if (m_current != nullptr)
    Seek(m_index - 1, -1);
}

} // namespace Korva::GUI

/*
 * Turns the touch being tracked into mouse calls on the owner; m_tracking and m_touchId decide
 * which events count, from the touch's beginning until its end or a cancel.
 */
#include "Korva/GUI/CTouchToMouseTranslator.h"

#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/TranslatedEvents.h"

namespace Korva::GUI {

void CTouchToMouseTranslator::OnTouchBegan(const IMultiTouchEvent& event)
{
  // The tracked id may begin again, which restarts the sequence; another finger is turned away.
  if (m_tracking && event.GetTouchId() != m_touchId)
    return;
  m_touchId = event.GetTouchId();
  m_tracking = true;
  Private::CMultiTouchToMouseEvent mouse(event);
  m_owner.OnMouseEnter(mouse);
  // The enter has already gone out, so only the press and what follows it carry the button set
  // here.
  mouse.SetLeftButton(true);
  m_owner.OnLeftButtonDown(mouse);
  m_startPosition = event.GetPosition();
}

bool CTouchToMouseTranslator::OnTouchMoved(const IMultiTouchEvent& event)
{
  if (!IsTracked(event))
    return true;
  Private::CMultiTouchToMouseEvent mouse(event);
  mouse.SetLeftButton(true);
  m_owner.OnMouseMove(mouse);
  return m_owner.OnDragDetect(mouse);
}

void CTouchToMouseTranslator::OnTouchEnded(const IMultiTouchEvent& event)
{
  if (!IsTracked(event))
    return;
  Private::CMultiTouchToMouseEvent mouse(event);
  m_owner.OnLeftButtonUp(mouse);
  m_owner.OnLeftClick(mouse);
  m_owner.OnMouseLeave(mouse);
  m_tracking = false;
}

void CTouchToMouseTranslator::OnTouchCancelled(const IMultiTouchBaseEvent& event)
{
  if (IsTracked(event))
    m_owner.OnMouseLeave(event);
  m_tracking = false;
}

} // namespace Korva::GUI

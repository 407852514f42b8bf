/*
 * Passes input on to an optional delegate and holds two pieces of state that go beyond passing on:
 * the wheel flag and the touch translator. A wheel that finds no delegate sets the flag, which
 * TakeUnhandledWheel reads and clears. The translator is made on demand and calls back into this
 * same target, so touches turned into mouse calls run through a subclass's overrides and otherwise
 * reach the delegate.
 */
#include "Korva/GUI/CMouseTarget.h"

#include "Korva/GUI/CTouchToMouseTranslator.h"

namespace Korva::GUI {

CMouseTarget::~CMouseTarget()
{
  delete m_translator;
}

// The name passed in becomes both the method defined here and the one called on the delegate, so
// the two cannot drift apart.
#define KORVA_FORWARD_MOUSE(Operation, EventType)                                                                     \
  void CMouseTarget::Operation(const EventType& event)                                                                \
  {                                                                                                                   \
    if (m_delegate != nullptr)                                                                                        \
      m_delegate->Operation(event);                                                                                   \
  }

KORVA_FORWARD_MOUSE(OnLeftButtonDown, IMouseEvent)
KORVA_FORWARD_MOUSE(OnLeftButtonUp, IMouseEvent)
KORVA_FORWARD_MOUSE(OnLeftClick, IMouseEvent)
KORVA_FORWARD_MOUSE(OnLeftDoubleClick, IMouseEvent)
KORVA_FORWARD_MOUSE(OnRightButtonDown, IMouseEvent)
KORVA_FORWARD_MOUSE(OnRightButtonUp, IMouseEvent)
KORVA_FORWARD_MOUSE(OnRightClick, IMouseEvent)
KORVA_FORWARD_MOUSE(OnRightDoubleClick, IMouseEvent)
KORVA_FORWARD_MOUSE(OnMouseEnter, IMouseEvent)
KORVA_FORWARD_MOUSE(OnMouseMove, IMouseEvent)
KORVA_FORWARD_MOUSE(OnMouseDrag, IMouseEvent)
KORVA_FORWARD_MOUSE(OnMouseLeave, IEvent)
#undef KORVA_FORWARD_MOUSE

void CMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
  // Set anew for each wheel that gets here, so one that a delegate receives also clears an earlier
  // unclaimed one. A subclass override that does not call this method leaves the flag as it was.
  m_unhandledWheel = m_delegate == nullptr;
  if (m_delegate != nullptr)
    m_delegate->OnMouseWheel(event);
}

bool CMouseTarget::OnDragDetect(const IMouseEvent& event)
{
  return m_delegate != nullptr && m_delegate->OnDragDetect(event);
}

IMultiTouchTarget* CMouseTarget::GetMultiTouchTarget()
{
  return m_delegate != nullptr ? m_delegate->GetMultiTouchTarget() : nullptr;
}

CTouchToMouseTranslator& CMouseTarget::Translator()
{
  if (m_translator == nullptr)
    m_translator = new CTouchToMouseTranslator(*this);
  return *m_translator;
}

IMultiTouchTarget* CMouseTarget::GetTouchToMouseTranslator()
{
  return &Translator();
}

void CMouseTarget::SetTouchOption(bool option)
{
  // Creates the translator if there is none yet, so the option is kept even when it is set before
  // the first touch.
  Translator().SetTouchOption(option);
}

void CKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
  if (m_delegate != nullptr)
    m_delegate->OnKeyDown(event);
}

void CKeyboardTarget::OnKeyUp(const IKeyEvent& event)
{
  if (m_delegate != nullptr)
    m_delegate->OnKeyUp(event);
}

void CKeyboardTarget::OnCharacters(const IKeyEvent& event)
{
  if (m_delegate != nullptr)
    m_delegate->OnCharacters(event);
}

bool CKeyboardTarget::HandlesKey(const IKeyEvent& event)
{
  return m_delegate != nullptr && m_delegate->HandlesKey(event);
}

void CKeyboardTarget::OnFocusGained(const IEvent& event)
{
  if (m_delegate != nullptr)
    m_delegate->OnFocusGained(event);
}

void CKeyboardTarget::OnFocusLost(const IEvent& event)
{
  if (m_delegate != nullptr)
    m_delegate->OnFocusLost(event);
}

} // namespace Korva::GUI

/*
 * Works out positions for the event wrappers by adding the wrapper's offset to whatever the source
 * reports at the time of the call.
 */
#include "Korva/GUI/TranslatedEvents.h"

namespace Korva::GUI::Private {

Core::C2DPoint CTranslatedMouseEvent::GetPosition() const
{
  Core::C2DPoint position = m_source.GetPosition();
  position += m_offset;
  return position;
}

Core::C2DPoint CTranslatedMultiTouchEvent::GetPosition() const
{
  Core::C2DPoint position = m_source.GetPosition();
  position += m_offset;
  return position;
}

Core::C2DPoint CMultiTouchToMouseEvent::GetPosition() const
{
  Core::C2DPoint position = m_source.GetPosition();
  position += m_offset;
  return position;
}

// The answer comes from the two flags set on the wrapper, not from the touch; a button other than
// left or right counts as up.
bool CMultiTouchToMouseEvent::IsButtonDown(int button) const
{
  if (button == kMouseButtonLeft)
    return m_left;
  if (button == kMouseButtonRight)
    return m_right;
  return false;
}

} // namespace Korva::GUI::Private

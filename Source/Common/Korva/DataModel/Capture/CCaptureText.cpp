/*
 * Stores the text and raises its events after each change of state; captures do not nest, so one
 * end closes any number of begins.
 */
#include "Korva/DataModel/Capture/CCaptureText.h"

namespace Korva::DataModel {
void CCaptureText::SetValue(const char* text)
{
  m_text.SetString(text != nullptr ? text : "", /*allowShrink=*/true);
  m_valueChanged.Notify();
}

void CCaptureText::BeginCapture()
{
  if (m_capturing)
    return;
  m_capturing = true; // listeners read the new state
  m_beginCapture.Notify();
}

void CCaptureText::EndCapture()
{
  if (!m_capturing)
    return;
  m_capturing = false;
  m_endCapture.Notify();
}
} // namespace Korva::DataModel

/*
 * Flips the flag before notifying, so listeners that call IsCapturing already see the new state.
 */
#include "Korva/Core/Values/CCapture.h"

namespace Korva::Core {

void CCapture::BeginCapture()
{
  if (m_capturing)
    return;
  m_capturing = true;
  m_beginCapture.Notify();
}

void CCapture::EndCapture()
{
  if (!m_capturing)
    return;
  m_capturing = false;
  m_endCapture.Notify();
}

} // namespace Korva::Core

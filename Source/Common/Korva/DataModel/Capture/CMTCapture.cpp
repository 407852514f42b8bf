/*
 * Calls Notify on the thread whose exchange succeeded, after the state has changed.
 */
#include "Korva/DataModel/Capture/CMTCapture.h"

namespace Korva::DataModel {
void CMTCapture::BeginCapture()
{
  // A failed exchange overwrites this variable, so each call starts with its own.
  std::int32_t expected = kIdle;
  if (m_state.compare_exchange_strong(expected, kCapturing, std::memory_order_acq_rel))
    m_beginCapture.Notify();
}

void CMTCapture::EndCapture()
{
  std::int32_t expected = kCapturing;
  if (m_state.compare_exchange_strong(expected, kIdle, std::memory_order_acq_rel))
    m_endCapture.Notify();
}
} // namespace Korva::DataModel

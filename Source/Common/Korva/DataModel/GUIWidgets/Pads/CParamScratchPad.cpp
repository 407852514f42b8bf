/*
 * Passes each pixel range to both the mouse and the keyboard control, so a drag and a key step are
 * scaled alike; the getters read the mouse's copy.
 */
#include "Korva/DataModel/GUIWidgets/Pads/CParamScratchPad.h"

namespace Korva::DataModel::GUIWidgets {
void CParamScratchPad::SetXPixelRange(int pixels)
{
  m_mouse.SetXPixelRange(pixels);
  m_keys.SetXPixelRange(pixels);
}

void CParamScratchPad::SetYPixelRange(int pixels)
{
  m_mouse.SetYPixelRange(pixels);
  m_keys.SetYPixelRange(pixels);
}

void CParamScratchPad::SetZPixelRange(int pixels)
{
  m_mouse.SetZPixelRange(pixels);
  m_keys.SetZPixelRange(pixels);
}

// Adding 0.5 makes the cast round to the nearest whole pixel: 39.7 gives 40, not 39.
int CParamScratchPad::GetXPixelRange() const { return static_cast<int>(m_mouse.GetXPixelRange() + 0.5); }
int CParamScratchPad::GetYPixelRange() const { return static_cast<int>(m_mouse.GetYPixelRange() + 0.5); }
int CParamScratchPad::GetZPixelRange() const { return static_cast<int>(m_mouse.GetZPixelRange() + 0.5); }
} // namespace Korva::DataModel::GUIWidgets

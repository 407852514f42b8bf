/*
 * Runs a picker window, reports the colour it ends with and remembers that colour for the next
 * dialog opened without an initial one.
 */
#include "Korva/GUI/Dialogs/CColorDialog.h"

#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Dialogs/CColorPickerWindow.h"

namespace Korva::GUI::Dialogs {
namespace {
Core::CColor& LastColour()
{
  static Core::CColor colour(255, 255, 255);
  return colour;
}
} // namespace

void CColorDialog::SetInitialColor(const Core::CColor* color)
{
  m_hasInitial = color != nullptr;
  if (color != nullptr)
    m_initial = *color;
}

bool CColorDialog::Show(IWindow*, IColorDialogCallback& callback)
{
  CColorPickerWindow window(m_hasInitial ? m_initial : LastColour(), callback);
  const Core::CColor final = window.Run();
  // A cancelled run stores a colour too: the one it opened with.
  LastColour() = final;
  callback.OnColorChanged(final);
  return true;
}

} // namespace Korva::GUI::Dialogs

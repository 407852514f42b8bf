#pragma once

#include "Korva/Core/Geometry/CColor.h"

namespace Korva::GUI {
class IWindow;
}

namespace Korva::GUI::Dialogs {

// Told of every colour the user picks while the dialog is open, and once
// more of the final one when it closes.
class IColorDialogCallback
{
public:
  virtual void OnColorChanged(const Core::CColor& color) = 0;
  virtual ~IColorDialogCallback() = default;
};

// A colour picker of our own: red, green and blue sliders, a swatch of the
// colour and a hex field, with OK and Cancel, in a modal window. OK keeps
// the colour shown; Cancel (Escape, the close box) brings back the first
// one, which the callback then hears as the final colour. Without an
// initial colour it opens with the last colour any colour dialog kept
// (white at first). GUI thread only; Show blocks in a modal loop.
class CColorDialog
{
public:
  virtual ~CColorDialog() = default;
  // Null clears it.
  void SetInitialColor(const Core::CColor* color);
  // Always true; the parent is not used.
  bool Show(IWindow* parent, IColorDialogCallback& callback);

private:
  Core::CColor m_initial;
  bool m_hasInitial = false;
};

} // namespace Korva::GUI::Dialogs

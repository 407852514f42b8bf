#pragma once

#include "Korva/GUI/Native/CWidget.h"

namespace Korva::GUI::Dialogs {
// The content view of our dialogs: a native view filled with the dialog
// background colour, on which the dialog's controls are placed. Dialogs that
// draw more on it derive and draw after it.
class CDialogBackground : public CWidget
{
protected:
  bool CreateNative(IWidget& parent) override { return CreateNativeView(parent); }
  void DrawNative(cairo_t* context, const Platform::NativeGUI::SRect& dirty) override;
};
} // namespace Korva::GUI::Dialogs

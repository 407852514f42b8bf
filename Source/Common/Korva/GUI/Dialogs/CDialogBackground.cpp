#include "Korva/GUI/Dialogs/CDialogBackground.h"

#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

namespace Korva::GUI::Dialogs {
void CDialogBackground::DrawNative(cairo_t* context, const Platform::NativeGUI::SRect&)
{
  namespace CP = Widgets::ControlPainter;
  Graphics::CairoDrawSurface surface(context);
  const Core::C2DSize size = GetSize();
  CP::FillRect(surface, Core::C2DRectangle(0, 0, size.width, size.height), CP::SystemColor(2));
}
} // namespace Korva::GUI::Dialogs

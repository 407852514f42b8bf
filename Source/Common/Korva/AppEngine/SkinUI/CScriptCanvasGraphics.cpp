/*
 * Paints a canvas by running a script command against the surface being drawn. Draw prepares font,
 * colour and scale inside a saved state, publishes the surface for the length of the command, then
 * restores the state, so the script's settings do not reach what is painted next. The setters only
 * store a value and ask for a repaint.
 */
#include "Korva/AppEngine/SkinUI/CScriptCanvasGraphics.h"

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Graphics/Surfaces/CurrentDrawSurface.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/Graphics/Text/IFont.h"

namespace Korva::AppEngine {

CScriptCanvasGraphics::CScriptCanvasGraphics(bool mouseSensitive, Core::ICommand* command, bool scriptHandlesOpacity,
                                             double scale)
    : m_scriptHandlesOpacity(scriptHandlesOpacity), m_scale(scale), m_command(command),
      m_textColor(0, 0, 0), m_mouseSensitive(mouseSensitive)
{}

CScriptCanvasGraphics::~CScriptCanvasGraphics() = default;

void CScriptCanvasGraphics::SetTextColor(const Core::CColor& colour)
{
  if (colour == m_textColor)
    return;
  m_textColor = colour;
  RedrawAll();
}

// Unlike SetTextColor this does not compare: each call frees the previous font and redraws.
void CScriptCanvasGraphics::SetFont(Graphics::IFont* font)
{
  m_font.reset(font);
  RedrawAll();
}

void CScriptCanvasGraphics::Draw(Graphics::IDrawSurface& surface)
{
  if (m_command == nullptr)
    return;
  surface.SaveState();
  // The script starts from an empty path: what the widget tree left in it
  // (its clip rectangle) is not the script's to stroke.
  surface.GetPath().Clear();
  if (m_font != nullptr)
    surface.GetFont().SetFont(m_font.get());
  // Colour parts run from 0 to 255, the surface's from 0 to 1: 51 becomes 0.2.
  surface.GetSource().SetRGB(m_textColor.GetRed() / 255.0, m_textColor.GetGreen() / 255.0,
                             m_textColor.GetBlue() / 255.0);
  // Comes after SaveState, so the scale does not build up from one paint to the next.
  surface.GetTransform().Scale(m_scale, m_scale);
  {
    // The inner block withdraws the surface as current drawing context before its state is
    // restored.
    const Graphics::CCurrentDrawSurfaceScope current(&surface);
    m_command->Execute();
  }
  surface.RestoreState();
}
} // namespace Korva::AppEngine

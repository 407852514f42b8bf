#pragma once

#include "Korva/AppEngine/SkinUI/FontWrapper.h"
#include "Korva/Core/Geometry/CColor.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"

#include <memory>

namespace Korva::Core {
class ICommand;
} // namespace Korva::Core

namespace Korva::Graphics {
class IFont;
} // namespace Korva::Graphics

namespace Korva::AppEngine {

// The drawn object of a CANVAS: every paint runs a script command of the
// skin with the surface published as the scripts' current drawing context
// (CCurrentDrawSurfaceScope), in the surface's saved state, with the
// canvas's font and text colour selected and the transform scaled so the
// script draws in skin units. The command is not owned (the skin model
// owns it); Disconnect forgets it and the canvas draws nothing from then
// on. Paints run on the GUI thread, as the script engine does.
class CScriptCanvasGraphics : public Graphics::C2DGraphicsBase, public virtual Core::IDisconnect
{
public:
  CScriptCanvasGraphics(bool mouseSensitive, Core::ICommand* command, bool scriptHandlesOpacity, double scale);
  ~CScriptCanvasGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) override;
  // Clicks land on the canvas only when it is mouse sensitive.
  bool IsOpaqueAt(const Core::C2DPoint&) override { return m_mouseSensitive; }
  // The canvas keeps no opacity: the script applies it when it says so.
  bool SetOpacity(double) override { return m_scriptHandlesOpacity; }
  bool IsTransparent() override { return m_transparent; }
  void SetTransparent(bool transparent) { m_transparent = transparent; }

  // A change redraws the whole canvas; an equal colour does nothing.
  void SetTextColor(const Core::CColor& colour);
  const Core::CColor& GetTextColor() const { return m_textColor; }
  // Takes the font.
  void SetFont(Graphics::IFont* font);
  const Graphics::IFont* GetFont() const { return m_font.get(); }
  double GetScale() const { return m_scale; }

  // Asks for a paint of the whole canvas.
  void Invalidate() { RedrawAll(); }
  void Disconnect() override { m_command = nullptr; }

private:
  bool m_scriptHandlesOpacity;
  double m_scale;
  bool m_transparent = true;
  Core::ICommand* m_command; // not owned; null once disconnected
  Core::CColor m_textColor;
  std::unique_ptr<Graphics::IFont> m_font;
  bool m_mouseSensitive;
};

// The canvas takes the font it is given: it keeps a clone.
template <>
struct TFontAccess<CScriptCanvasGraphics>
{
  static const Graphics::IFont* Get(CScriptCanvasGraphics& canvas) { return canvas.GetFont(); }
  static void Set(CScriptCanvasGraphics& canvas, const Graphics::IFont& font) { canvas.SetFont(font.Clone()); }
};
} // namespace Korva::AppEngine

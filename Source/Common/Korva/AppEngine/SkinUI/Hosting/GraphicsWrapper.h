#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Events/TArgEventProvider.h"
#include "Korva/Graphics/Drawing/I2DGraphics.h"

#include <memory>

namespace Korva::AppEngine {

// The graphics of a skin's root light widget: it forwards to a replaceable
// wrapped graphics (owned, none at first) and re-raises the wrapped one's
// redraw and size notices on events of its own, so that listeners stay put
// when the wrapped graphics is replaced. Without one it draws nothing, is
// transparent, never opaque, and 0 x 0. A redraw raised from inside a
// redraw listener is dropped rather than recursing. GUI thread only.
class GraphicsWrapper : public virtual Graphics::I2DGraphics
{
public:
  GraphicsWrapper() = default;
  GraphicsWrapper(const GraphicsWrapper&) = delete;
  GraphicsWrapper& operator=(const GraphicsWrapper&) = delete;
  ~GraphicsWrapper() override;

  // Takes the graphics (null: none); the previous one is deleted after
  // its listeners are removed.
  void SetWrapped(Graphics::I2DGraphics* graphics);
  Graphics::I2DGraphics* GetWrapped() const { return m_wrapped.get(); }

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override;
  void DrawAt(Graphics::IDrawSurface& surface, const Core::C2DPoint& offset, const Core::C2DRectangle& clip) override;
  void Refresh(double scaleFactor) override;
  Core::C2DSize GetSize() const override;
  void SetSize(const Core::C2DSize& size) override;
  Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChanged; }
  Graphics::CRedrawEventProvider& GetRedrawEvent() override { return m_redraw; }

private:
  void OnWrappedRedraw(const Core::C2DRectangle& area);
  void OnWrappedSizeChanged();

  std::unique_ptr<Graphics::I2DGraphics> m_wrapped;
  Core::CEventProvider m_sizeChanged;
  Core::TArgEventProvider<const Core::C2DRectangle&> m_redraw;
  Core::TArgCommand<GraphicsWrapper, const Core::C2DRectangle&> m_redrawListener{this,
                                                                                &GraphicsWrapper::OnWrappedRedraw};
  Core::TCommand<GraphicsWrapper> m_sizeListener{this, &GraphicsWrapper::OnWrappedSizeChanged};
  bool m_redrawing = false;
};
} // namespace Korva::AppEngine

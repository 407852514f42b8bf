#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Geometry/C2DVector.h"
#include "Korva/Core/Values/IEnable.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/GUI/InputEvents.h"
#include "Korva/Graphics/Drawing/I2DGraphics.h"

namespace Korva::Platform::NativeGUI {
class INativeWindow;
}

namespace Korva::GUI {

using CInputEventProvider = Core::TIArgEventProvider<const IEvent&>;

// What light widgets, system widgets and windows share: enabled state,
// visibility, position in the parent (screen coordinates for a window),
// focus, opacity, size (the I2DSize base) and the stream of input events it
// receives. Setters fire their changed event only on a real change. GUI
// thread only.
class IObject : public virtual Core::IEnable, public virtual Graphics::I2DSize
{
public:
  ~IObject() override = default;

  // The window that contains the object (for a window, its owner); null for none.
  virtual Platform::NativeGUI::INativeWindow* GetParentWindow() const = 0;

  virtual void Show(bool show) = 0;
  // The object's own flag.
  virtual bool IsVisible() const = 0;
  // The own flag and every ancestor's, up to the window.
  virtual bool IsVisibleOnScreen() const = 0;
  virtual Core::IEventProvider& GetVisibilityChangedEvent() = 0;

  virtual void SetPosition(const Core::C2DPoint& position) = 0;
  virtual void MoveBy(const Core::C2DVector& offset) = 0;
  virtual Core::C2DPoint GetPosition() const = 0;
  virtual void BringToFront() = 0;

  virtual bool IsTransparent() = 0;

  virtual void SetFocus(bool focus) = 0;
  virtual bool HasFocus() const = 0;
  virtual Core::IEventProvider& GetFocusChangedEvent() = 0;

  // Clamped to 0..1.
  virtual void SetOpacity(float opacity) = 0;
  virtual float GetOpacity() const = 0;
  virtual Core::IEventProvider& GetOpacityChangedEvent() = 0;

  // Fired with every input event the object receives.
  virtual CInputEventProvider& GetInputEvent() = 0;
};

} // namespace Korva::GUI

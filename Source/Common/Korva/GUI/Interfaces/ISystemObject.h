#pragma once

#include "Korva/Core/Geometry/C2DRectangle.h"
#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::System {
class IThreadInvoker;
class ITimerProvider;
} // namespace Korva::System

namespace Korva::GUI {

// Called with a system object's native handle: a
// Platform::NativeGUI::INativeView* for a widget, an INativeWindow* for a
// window.
class INativeHandleCallback
{
public:
  virtual void WithNativeHandle(void* handle, void* argument) = 0;
  virtual ~INativeHandleCallback() = default;
};

class ISystemObjectDestroy
{
public:
  // A widget removes its view, a window closes.
  virtual void DestroyNative() = 0;
  virtual ~ISystemObjectDestroy() = default;
};

// What only natively backed objects (system widgets and windows) have.
class ISystemObject : public virtual ISystemObjectDestroy
{
public:
  ~ISystemObject() override = default;
  // Fired once the native object exists.
  virtual Core::IEventProvider& GetCreatedEvent() = 0;
  // Fired when it is gone.
  virtual Core::IEventProvider& GetDestroyedEvent() = 0;
  virtual bool HasNative() const = 0;
  virtual void RedrawNow() = 0;
  virtual Core::C2DSize GetClientSize() const = 0;
  // A widget: at (0, 0) with its size; a window: its content on the screen.
  virtual Core::C2DRectangle GetClientRect() const = 0;
  virtual System::ITimerProvider& GetTimerProvider() = 0;
  virtual System::IThreadInvoker& GetThreadInvoker() = 0;
  // Device pixels per unit.
  virtual double GetBackingScaleFactor() const = 0;
  // Calls back with the native handle when the native object exists.
  virtual void CallWithNative(INativeHandleCallback& callback, void* argument) = 0;
};

} // namespace Korva::GUI

#pragma once

#include "Korva/GUI/Interfaces/IObject.h"
#include "Korva/GUI/Interfaces/ISystemObject.h"

namespace Korva::GUI {
class CDefaultButtonManager;
class IWidget;

// A toolkit window: a native window with a content widget. GUI thread only
// (except SetModalFromAnyThread).
class IWindow : public virtual IObject, public virtual ISystemObject
{
public:
  ~IWindow() override = default;

  // Null without window.
  virtual Platform::NativeGUI::INativeWindow* GetNativeWindow() const = 0;
  // In front of every other window, key.
  virtual void ShowTopmost() = 0;
  // Fired when the user's close of the window was accepted.
  virtual Core::IEventProvider& GetClosedByUserEvent() = 0;
  // Fired when the native window was moved or resized.
  virtual Core::IEventProvider& GetRectChangedEvent() = 0;
  virtual void SetTitle(const char* title) = 0;
  virtual const char* GetTitle() const = 0;
  virtual IWidget* GetContent() const = 0;
  // Ownership 1: the window deletes a replaced content, and its content
  // when it goes.
  virtual void SetContent(IWidget* content, int ownership) = 0;
  virtual CDefaultButtonManager& GetDefaultButtonManager() = 0;
  // Escape (and the platform's cancel) closes the window.
  virtual void SetCloseOnEscape(bool close) = 0;
  virtual void SetParentWindow(Platform::NativeGUI::INativeWindow* parent) = 0;
  virtual void RunModal() = 0;
  virtual void EndModal() = 0;
  virtual void SetModalFromAnyThread(bool modal) = 0;
};

} // namespace Korva::GUI

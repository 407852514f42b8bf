#pragma once

#include "Platform/NativeGUI/NativeGUITypes.h"

#include <cstdint>
#include <string>

namespace Korva::Platform::NativeGUI {
class INativeView;
class INativeWindow;

// The toolkit object behind a native window. GUI thread.
class INativeWindowClient
{
public:
  // The user asked to close the window (close box, Escape); false keeps it.
  virtual bool OnNativeWindowShouldClose(INativeWindow& window) = 0;
  // The window closed; it is still whole, the client forgets it.
  virtual void OnNativeWindowClosed(INativeWindow& window) = 0;
  // The platform moved or resized the window (also after SetFrame).
  virtual void OnNativeWindowFrameChanged(INativeWindow& window) = 0;
  virtual void OnNativeWindowKeyChanged(INativeWindow& window, bool key) = 0;
  // A key that reached the window without a view to take it (no focused
  // view, or one without a client).
  virtual void OnNativeWindowKey(INativeWindow& window, const SKeyEvent& event) = 0;
  virtual ~INativeWindowClient() = default;
};

// A native top-level window with one content view, made by INativeGUI and
// gone after Close. GUI thread only.
class INativeWindow
{
public:
  virtual void SetClient(INativeWindowClient* client) = 0;
  virtual INativeWindowClient* GetClient() const = 0;

  // The whole window (frame included) in screen coordinates.
  virtual SRect GetFrame() const = 0;
  virtual void SetFrame(const SRect& frame) = 0;
  // The content area in screen coordinates.
  virtual SRect GetContentRect() const = 0;
  // The top-left corner of the window with whatever the desktop drew around
  // it (a window manager's title bar and border), in screen coordinates:
  // where a window manager puts the frame of a window asked to stand at a
  // place, and so the place to ask for to have the window back where it
  // stands. The frame's own corner where there is no such decoration.
  virtual SPoint GetOuterOrigin() const = 0;
  // Sizes the window for a content of that size, keeping its top edge.
  virtual void SetContentSize(const SSize& size) = 0;
  // The content view, made with the window and as large as its content.
  virtual INativeView& GetContentView() = 0;
  virtual uint32_t GetStyle() const = 0;

  virtual void SetTitle(const std::string& title) = 0;
  virtual std::string GetTitle() const = 0;
  // Ordered in or out.
  virtual void Show(bool show) = 0;
  virtual bool IsVisible() const = 0;
  // Asks the desktop to iconify the window (the window manager's
  // minimise); the window stays shown for the toolkit.
  virtual void Minimize() = 0;
  virtual void MakeKey() = 0;
  virtual void ResignKey() = 0;
  virtual bool IsKey() const = 0;
  virtual void SetAlpha(float alpha) = 0;
  virtual float GetAlpha() const = 0;
  // 0 normal; the toolkit's topmost windows use 1000.
  virtual void SetLevel(int level) = 0;
  virtual int GetLevel() const = 0;

  // The window this one belongs to (it stays above it); null for none.
  virtual void SetOwner(INativeWindow* owner) = 0;
  virtual INativeWindow* GetOwner() const = 0;
  // The same for a window of ours that belongs to a host's window (the
  // product as a plug-in): it stays above the host's top-level window that
  // the foreign view lies in. GetOwner stays null: the host's window is no
  // window of ours.
  virtual void SetForeignOwner(const INativeView& foreign) = 0;
  // The view that receives the keys; null for none.
  virtual void SetFocusedView(INativeView* view) = 0;
  virtual INativeView* GetFocusedView() const = 0;
  virtual void SetModal(bool modal) = 0;
  virtual bool IsModal() const = 0;
  virtual double GetBackingScaleFactor() const = 0;
  // While grabbed, every pointer and key event of the display comes to the
  // window: to the view under the pointer when it is one of ours, else to
  // the focused view (or the content view) with positions outside it.
  // What a pop-up needs to close on a click outside it.
  virtual void GrabInput(bool grab) = 0;
  virtual bool IsInputGrabbed() const = 0;

  // The platform's handle (the X window id of the top-level window).
  virtual uintptr_t GetNativeHandle() const = 0;

  // Orders the window out, tells the client, destroys the content view and
  // frees the window; the handle is gone afterwards.
  virtual void Close() = 0;

protected:
  virtual ~INativeWindow() = default;
};
} // namespace Korva::Platform::NativeGUI

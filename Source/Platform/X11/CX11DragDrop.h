#pragma once

#include "Platform/NativeGUI/NativeDragTypes.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace Korva::Platform::X11 {
class CX11GUI;
class CX11View;

// Drag and drop between X clients over the XDND protocol (version 5), both
// ways: drags started by our views go to any XDND-aware window (ours or
// another program's) with the data offered through the XdndSelection, and
// drags from anywhere reach the view under the pointer whose drop types
// match. Native operations travel as XDND actions (copy, link, ask for the
// generic one, private, move). The data of a drag within the process is
// read from the source's pasteboard directly. GUI thread only.
class CX11DragDrop
{
public:
  explicit CX11DragDrop(CX11GUI& gui);
  ~CX11DragDrop();
  CX11DragDrop(const CX11DragDrop&) = delete;
  CX11DragDrop& operator=(const CX11DragDrop&) = delete;

  // Marks a top-level window as one that takes drops.
  void MakeAware(Window topLevel);
  bool BeginDrag(CX11View& view, const NativeGUI::SDragRequest& request);
  bool IsDragging() const { return m_source.view != nullptr; }
  // The events of the protocol; true when the event was the drag's.
  bool HandleEvent(XEvent& event);
  // A view went: the drags that name it forget it.
  void ForgetView(CX11View& view);

  // The XDND action of one native operation and back.
  Atom ActionOfOperation(uint32_t operation);
  uint32_t OperationOfAction(Atom action);

private:
  struct SSource
  {
    CX11View* view = nullptr;
    Window window = 0;
    CPasteboard* pasteboard = nullptr;
    NativeGUI::INativeDragSourceClient* client = nullptr;
    uint32_t allowed = 0;
    uint32_t offered = 0;
    Window target = 0;
    int targetVersion = 0;
    bool targetAccepts = false;
    Atom targetAction = None;
    bool dropped = false;
    bool awaitingStatus = false;
    int rootX = 0;
    int rootY = 0;
    // The picture that follows the pointer, 0 for none.
    Window imageWindow = 0;
    Pixmap imagePixmap = 0;
    NativeGUI::SPoint imageOffset;
  };
  struct SReceived
  {
    Window source = 0;
    Window topLevel = 0;
    int version = 0;
    std::vector<Atom> targets;
    CPasteboard* pasteboard = nullptr;
    CX11View* view = nullptr;
    uint32_t offered = 0;
    uint32_t answer = 0;
    NativeGUI::SPoint position;
  };

  // Source side.
  void OnPointerMoved(int rootX, int rootY, unsigned int state);
  void OnPointerReleased();
  void OnStatus(const XClientMessageEvent& message);
  void OnFinished(const XClientMessageEvent& message);
  void OnSelectionRequest(const XSelectionRequestEvent& request);
  void EndSourceDrag(uint32_t operation);
  Window FindAwareWindow(int rootX, int rootY, int& version);
  // The topmost viewable window under the point among the children of the
  // parent (the drag's picture left out), its XdndAware one or 0.
  Window FindAwareBelow(Window parent, int rootX, int rootY, int depth, int& version);
  void ShowImage(cairo_surface_t* image, NativeGUI::SPoint offset, int rootX, int rootY);
  void MoveImage(int rootX, int rootY);
  void HideImage();
  void SendEnter(Window target);
  void SendPosition(Window target, int rootX, int rootY, Time time);
  void SendLeave(Window target);
  void SendDrop(Window target, Time time);
  uint32_t OfferFor(unsigned int state) const;
  void SetActionList(uint32_t offered);
  std::vector<Atom> OfferedTargets();

  // Receiving side.
  void OnEnter(const XClientMessageEvent& message);
  void OnPosition(const XClientMessageEvent& message);
  void OnLeave(const XClientMessageEvent& message);
  void OnDrop(const XClientMessageEvent& message);
  uint32_t ReadOfferedOperations(Window source, Atom positionAction);
  CX11View* FindDropView(Window topLevel, int rootX, int rootY, NativeGUI::SPoint& position);
  NativeGUI::SDragInfo InfoOf(const SReceived& drag) const;
  void FetchDropData(Time time);
  bool FetchTarget(Atom target, Time time, std::vector<unsigned char>& data);
  void SendStatus(uint32_t answer);
  void SendFinished(uint32_t performed);
  void ResetReceived();

  bool WaitForMessage(Window window, Atom message, XEvent& event);
  void Send(Window target, const char* message, long l0, long l1, long l2, long l3, long l4);

  CX11GUI& m_gui;
  SSource m_source;
  SReceived m_received;
};
} // namespace Korva::Platform::X11

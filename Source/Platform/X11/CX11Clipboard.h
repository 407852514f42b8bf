#pragma once

#include <X11/Xlib.h>

namespace Korva::Platform::X11 {
class CX11GUI;

// The general pasteboard as the X CLIPBOARD selection: what we copy is
// offered to other clients (we own the selection and answer from the
// pasteboard while it lasts), and before a paste what another client owns
// is fetched into the pasteboard, checked like every transfer. GUI thread
// only.
class CX11Clipboard
{
public:
  explicit CX11Clipboard(CX11GUI& gui);
  ~CX11Clipboard();
  CX11Clipboard(const CX11Clipboard&) = delete;
  CX11Clipboard& operator=(const CX11Clipboard&) = delete;

  void Export();
  void Import();
  // SelectionRequest and SelectionClear of the CLIPBOARD; true when taken.
  bool HandleEvent(XEvent& event);
  bool IsOwner() const { return m_owner; }

private:
  CX11GUI& m_gui;
  // An invisible window of our own that owns the selection and receives
  // the transfers.
  Window m_window = 0;
  bool m_owner = false;
};
} // namespace Korva::Platform::X11

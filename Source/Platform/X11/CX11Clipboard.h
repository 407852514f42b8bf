#pragma once

#include <X11/Xlib.h>

namespace Korva::Platform::X11 {
class CX11GUI;

// The general pasteboard as the X CLIPBOARD selection: what we copy is
// offered to other clients (we own the selection and answer from the
// pasteboard while it lasts), and before a paste what another client owns
// is fetched into the pasteboard, checked like every transfer. The XFIXES
// extension tells us when any client takes the selection, so an import
// converts only what changed since the last one and a poll of it costs one
// round trip; without the extension every import converts. GUI thread only.
class CX11Clipboard
{
public:
  explicit CX11Clipboard(CX11GUI& gui);
  ~CX11Clipboard();
  CX11Clipboard(const CX11Clipboard&) = delete;
  CX11Clipboard& operator=(const CX11Clipboard&) = delete;

  void Export();
  // Does nothing while no other client has taken the selection since the
  // last import (known only with XFIXES).
  void Import();
  // SelectionRequest, SelectionClear and the XFIXES owner notices of the
  // CLIPBOARD; true when taken.
  bool HandleEvent(XEvent& event);
  bool IsOwner() const { return m_owner; }

private:
  CX11GUI& m_gui;
  // An invisible window of our own that owns the selection and receives
  // the transfers.
  Window m_window = 0;
  bool m_owner = false;
  // The first event number of XFIXES, -1 without the extension.
  int m_fixesEventBase = -1;
  // Another client may have copied since the last import.
  bool m_changed = true;
};
} // namespace Korva::Platform::X11

#pragma once

#include "Korva/Core/Values/CCapture.h"
#include "Korva/GUI/CDragDropTargetBase.h"

namespace Korva::AppEngine {
// A widget's drop target for model objects and files, and a user gesture:
// the pointer entering begins a capture, leaving or dropping ends it, and a
// drop that comes without an enter (or a refused one) is a gesture of its
// own. Captures do not nest (CCapture): one end closes the gesture.
class CModelDropTargetCapture : public Core::CCapture, public GUI::CDragDropTargetBase
{
public:
  int DragEnter(System::IClipboard& clipboard, const GUI::IMouseEvent& event, int offered) override;
  void DragLeave(System::IClipboard& clipboard, const GUI::IMouseEvent& event, int offered) override;
  int PrepareForDrop(System::IClipboard& clipboard, const GUI::IMouseEvent& event, int offered) override;
  int Drop(System::IClipboard& clipboard, const GUI::IMouseEvent& event, int offered) override;
};
} // namespace Korva::AppEngine

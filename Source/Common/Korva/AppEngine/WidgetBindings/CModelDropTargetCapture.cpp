/*
 * Brackets the base class's drop handling with a capture, so that what a drag over the widget
 * changes counts as one gesture.
 */
#include "Korva/AppEngine/WidgetBindings/CModelDropTargetCapture.h"

namespace Korva::AppEngine {

int CModelDropTargetCapture::DragEnter(System::IClipboard& clipboard, const GUI::IMouseEvent& event, int offered)
{
  BeginCapture();
  return CDragDropTargetBase::DragEnter(clipboard, event, offered);
}

void CModelDropTargetCapture::DragLeave(System::IClipboard& clipboard, const GUI::IMouseEvent& event, int offered)
{
  CDragDropTargetBase::DragLeave(clipboard, event, offered);
  EndCapture();
}

int CModelDropTargetCapture::PrepareForDrop(System::IClipboard& clipboard, const GUI::IMouseEvent& event, int offered)
{
  // After DragEnter the capture is already open and this adds no second one. A result of 0 closes
  // it at once; any other leaves it open for Drop to end.
  BeginCapture();
  const int operation = CDragDropTargetBase::PrepareForDrop(clipboard, event, offered);
  if (operation == 0)
    EndCapture();
  return operation;
}

int CModelDropTargetCapture::Drop(System::IClipboard& clipboard, const GUI::IMouseEvent& event, int offered)
{
  BeginCapture();
  const int operation = CDragDropTargetBase::Drop(clipboard, event, offered);
  EndCapture();
  return operation;
}
} // namespace Korva::AppEngine

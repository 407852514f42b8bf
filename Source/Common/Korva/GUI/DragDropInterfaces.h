#pragma once

#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/GUI/InputEvents.h"
#include "Korva/Graphics/Drawing/I2DGraphics.h"
#include "Korva/System/Clipboard/IClipboard.h"

namespace Korva::GUI {

// Drag operations, used as bit flags in masks.
enum DragDropOperation : int
{
  kDragNone = 0,
  kDragCopy = 1,
  kDragMove = 2,
  kDragLink = 4,
};

using CFormatsIterator = Containers::IConstValueIterator<const char*>;

class IClipboardDataProvider
{
public:
  // A new iterator over the formats it provides, owned by the caller.
  virtual CFormatsIterator* CreateFormatsIterator() = 0;
  virtual bool WriteData(System::IClipboard& clipboard, const char* format) = 0;
  virtual ~IClipboardDataProvider() = default;
};

class IClipboardDataReceiver
{
public:
  virtual CFormatsIterator* CreateFormatsIterator() = 0;
  virtual bool CanReceive(System::IClipboard& clipboard) = 0;
  // True when it took the data.
  virtual bool Receive(System::IClipboard& clipboard) = 0;
  // A drop that it could not take (CanReceive false) has landed on its
  // target, which took it nowhere: a receiver may say why. Nothing by
  // default.
  virtual void OnDropRefused(System::IClipboard&) {}
  virtual ~IClipboardDataReceiver() = default;
};

class IDragDropSource : public virtual IClipboardDataProvider
{
public:
  ~IDragDropSource() override = default;
  virtual bool IsActiveAt(const Core::C2DPoint& point) = 0;
  virtual Graphics::I2DGraphics* GetDragImage() = 0;
  virtual Core::C2DPoint GetDragImagePosition() = 0;
  virtual bool HasFormat(const char* format) = 0;
  // The allowed operations; 0 refuses the drag.
  virtual int BeginDrag(const Core::C2DPoint& position, const IMouseEvent& event) = 0;
  virtual void SetDragOperation(int operation) = 0;
  // 0 when nothing was done.
  virtual void EndDrag(int operation) = 0;
};

class IDragDropTarget
{
public:
  virtual bool IsActiveAt(const Core::C2DPoint& point) = 0;
  virtual CFormatsIterator* BuildSupportedTypesIterator() const = 0;
  virtual int DragEnter(System::IClipboard& clipboard, const IMouseEvent& event, int offered) = 0;
  virtual int DragOver(System::IClipboard& clipboard, const IMouseEvent& event, int offered) = 0;
  virtual void DragLeave(System::IClipboard& clipboard, const IMouseEvent& event, int offered) = 0;
  // Non-zero: ready for the drop.
  virtual int PrepareForDrop(System::IClipboard& clipboard, const IMouseEvent& event, int offered) = 0;
  // The operation performed, 0 when refused.
  virtual int Drop(System::IClipboard& clipboard, const IMouseEvent& event, int offered) = 0;
  virtual ~IDragDropTarget() = default;
};

// Copy when offered with Alt down, link when offered with Ctrl down, else the
// first of move, copy and link the mask holds; 0 when it holds none.
int ChooseOperation(int mask, const IMouseEvent& event);

} // namespace Korva::GUI

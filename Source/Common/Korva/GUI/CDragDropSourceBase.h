#pragma once

#include "Korva/Core/Values/CEnable.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/GUI/DragDropInterfaces.h"

#include <map>
#include <vector>

namespace Korva::GUI {

// A drag source whose state (dragging, operation) is observable. Providers,
// move listeners and the drag image are not owned. A new source offers its
// data for copying and moving; SetAllowedOperations narrows or widens that.
class CDragDropSourceBase : public Core::CEnable, public virtual IDragDropSource
{
public:
  CDragDropSourceBase() = default;
  ~CDragDropSourceBase() override = default;

  bool IsActiveAt(const Core::C2DPoint& point) override;
  Graphics::I2DGraphics* GetDragImage() override { return m_dragImage; }
  Core::C2DPoint GetDragImagePosition() override { return Core::C2DPoint(0, 0); }
  CFormatsIterator* CreateFormatsIterator() override;
  bool HasFormat(const char* format) override;
  bool WriteData(System::IClipboard& clipboard, const char* format) override;
  int BeginDrag(const Core::C2DPoint& position, const IMouseEvent& event) override;
  void SetDragOperation(int operation) override;
  void EndDrag(int operation) override;

  // The first provider of a format keeps it; true when a format was added.
  bool AddDataProvider(IClipboardDataProvider* provider);
  void SetDragImage(Graphics::I2DGraphics* image) { m_dragImage = image; }
  void SetAllowedOperations(int mask) { m_allowedOperations = mask; }
  // Run when a drag ends in a move: the data has gone and leaves the source.
  void AddMoveListener(Core::ICommand* listener) { m_moveListeners.push_back(listener); }
  bool IsDragging() const { return m_dragging; }
  Core::IEventProvider& GetDraggingChangedEvent() { return m_draggingChangedEvent; }
  int GetOperation() const { return m_operation; }
  Core::IEventProvider& GetOperationChangedEvent() { return m_operationChangedEvent; }

private:
  void SetDragging(bool dragging);

  std::map<Core::CCharString, IClipboardDataProvider*> m_providers;
  std::vector<Core::ICommand*> m_moveListeners;
  int m_operation = kDragNone;
  bool m_dragging = false;
  Core::CEventProvider m_draggingChangedEvent;
  Core::CEventProvider m_operationChangedEvent;
  Graphics::I2DGraphics* m_dragImage = nullptr;
  int m_allowedOperations = kDragCopy | kDragMove;
};

} // namespace Korva::GUI

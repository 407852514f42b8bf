#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/GUI/DragDropRegistration.h"
#include "Korva/GUI/INativeEvent.h"
#include "Platform/NativeGUI/INativeView.h"

#include <string>
#include <vector>

namespace Korva::GUI {

// The framework's operations and the platform's masks, both ways.
namespace DragOperations {
// What a source allows, as the platform offers it: copy 1, link 2, move
// 16 + 32; all three add the generic 4.
uint32_t SourceMaskToNative(int allowed);
// What a receiver is offered: generic stands for all three, private for
// none.
int OfferedToFramework(uint32_t native);
// A receiver's answer: only a single operation is one the platform shows.
uint32_t AnswerToNative(int answer);
// How a session ended, for the source: only a single operation counts.
int EndedToFramework(uint32_t native);
// The pointer must leave the press by this much (in either direction)
// before a drag starts.
constexpr int kDragThreshold = 3;
} // namespace DragOperations

// The mouse event drop targets see during a drag: the pointer's position,
// and the modifier a restricted offer stands for (Alt for copy alone, Cmd
// for the generic operation, Ctrl for link alone). No button reads as down.
class CDropMouseEvent : public virtual IMouseEvent
{
public:
  CDropMouseEvent(const Core::C2DPoint& position, uint32_t offered) : m_position(position), m_offered(offered) {}

  INativeEvent* GetNativeEvent() const override { return m_native.GetNativeEvent(); }
  Core::C2DPoint GetPosition() const override { return m_position; }
  bool IsModifierDown(int modifier) const override;
  bool IsButtonDown(int) const override { return false; }
  bool IsAnyButtonDown() const override { return false; }

private:
  Core::C2DPoint m_position;
  uint32_t m_offered;
  Private::CDummyEvent m_native;
};

// The native half of a widget's drag and drop: it starts a platform drag
// when the mouse leaves a drag source's press by the threshold (the
// source's data written into the drag's pasteboard then, every format),
// registers the formats of the drop targets on the view, and feeds the
// platform's drag callbacks to the target under the pointer. The lists
// are the widget's (not owned); the manager keeps the current source and
// target. GUI thread only.
class CDragDropManager : public virtual Platform::NativeGUI::INativeDropClient,
                         public virtual Platform::NativeGUI::INativeDragSourceClient
{
public:
  CDragDropManager(const CDragSources& sources, const CDropTargets& targets) : m_sources(sources), m_targets(targets)
  {
  }
  CDragDropManager(const CDragDropManager&) = delete;
  CDragDropManager& operator=(const CDragDropManager&) = delete;

  // The view the formats go to; null while the widget has none.
  void SetNativeView(Platform::NativeGUI::INativeView* view);
  // Registers the formats of every target on the view again (after a
  // target came or went; a format of two targets stays while one is left).
  void UpdateDropTypes();

  // True when a source took the press.
  bool OnMouseDown(const IMouseEvent& event);
  void OnMouseUp();
  // True when a drag started: the widget then forgets its buttons.
  bool OnMouseDragged(const IMouseEvent& event);
  bool HasCurrentSource() const { return m_currentSource != nullptr; }

  // INativeDropClient
  uint32_t OnNativeDragEntered(Platform::NativeGUI::INativeView& view,
                               const Platform::NativeGUI::SDragInfo& drag) override;
  uint32_t OnNativeDragUpdated(Platform::NativeGUI::INativeView& view,
                               const Platform::NativeGUI::SDragInfo& drag) override;
  void OnNativeDragExited(Platform::NativeGUI::INativeView& view, const Platform::NativeGUI::SDragInfo& drag) override;
  bool OnNativeDragPrepare(Platform::NativeGUI::INativeView& view, const Platform::NativeGUI::SDragInfo& drag) override;
  uint32_t OnNativeDragPerform(Platform::NativeGUI::INativeView& view, const Platform::NativeGUI::SDragInfo& drag) override;

  // INativeDragSourceClient
  void OnNativeDragEnded(uint32_t operation) override;

private:
  static std::vector<std::string> FormatsOf(CFormatsIterator* iterator);
  Platform::CPasteboard* WriteDragData(IDragDropSource& source);
  static cairo_surface_t* DrawDragImage(IDragDropSource& source);

  const CDragSources& m_sources;
  const CDropTargets& m_targets;
  Platform::NativeGUI::INativeView* m_view = nullptr;
  IDragDropTarget* m_currentTarget = nullptr;
  IDragDropSource* m_currentSource = nullptr;
  // The source of the session in progress, told of its end.
  IDragDropSource* m_draggingSource = nullptr;
  Core::C2DPoint m_mouseDown;
};

} // namespace Korva::GUI

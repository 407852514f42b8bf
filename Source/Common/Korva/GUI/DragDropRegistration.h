#pragma once

#include "Korva/GUI/DragDropInterfaces.h"

#include <vector>

namespace Korva::GUI {

// The sources and targets a widget registers, and the target switching of a
// drag in progress: the caller holds the current target (null at first) and
// gives each call the target now under the pointer, possibly null.
using CDragSources = std::vector<IDragDropSource*>;
using CDropTargets = std::vector<IDragDropTarget*>;

bool AddDragSource(CDragSources& sources, IDragDropSource* source);
bool RemoveDragSource(CDragSources& sources, IDragDropSource* source);
bool AddDropTarget(CDropTargets& targets, IDragDropTarget* target);
bool RemoveDropTarget(CDropTargets& targets, IDragDropTarget* target);
// The most recently added one active at the point, null when none.
IDragDropSource* FindDragSourceAt(const CDragSources& sources, const Core::C2DPoint& point);
IDragDropTarget* FindDropTargetAt(const CDropTargets& targets, const Core::C2DPoint& point);

int EnterTarget(IDragDropTarget*& current, IDragDropTarget* target, System::IClipboard& clipboard,
                const IMouseEvent& event, int offered);
int OverTarget(IDragDropTarget*& current, IDragDropTarget* target, System::IClipboard& clipboard,
               const IMouseEvent& event, int offered);
void LeaveTarget(IDragDropTarget*& current, System::IClipboard& clipboard, const IMouseEvent& event, int offered);
int PrepareTarget(IDragDropTarget*& current, IDragDropTarget* target, System::IClipboard& clipboard,
                  const IMouseEvent& event, int offered);
int DropOnTarget(IDragDropTarget*& current, IDragDropTarget* target, System::IClipboard& clipboard,
                 const IMouseEvent& event, int offered);

} // namespace Korva::GUI

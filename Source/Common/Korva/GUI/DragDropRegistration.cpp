/*
 * Keeps lists of drag sources and drop targets, and turns the steps of a drag into calls on the
 * target under the pointer. The lists hold plain pointers and delete nothing. The caller's current
 * pointer, passed by reference, is the whole state of a drag: when the target changes, the old one
 * gets DragLeave before the new one gets DragEnter. Preparing and dropping switch targets in the
 * same way first.
 */
#include "Korva/GUI/DragDropRegistration.h"

#include <algorithm>

namespace Korva::GUI {
namespace {
template <class T>
bool RemoveFirst(std::vector<T*>& list, T* item)
{
  const auto found = std::find(list.begin(), list.end(), item);
  if (found == list.end())
    return false;
  // Erases a single entry, so an item added twice stays registered once.
  list.erase(found);
  return true;
}

template <class T>
T* FindLastActiveAt(const std::vector<T*>& list, const Core::C2DPoint& point)
{
  // Searched from the back, so that where two items overlap the one added later wins.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (*it != nullptr && (*it)->IsActiveAt(point))
      return *it;
  return nullptr;
}

// Leaves the current target for another one and enters that; answers the
// entered target's answer, or 0 when it stays the same.
int SwitchTo(IDragDropTarget*& current, IDragDropTarget* target, System::IClipboard& clipboard,
             const IMouseEvent& event, int offered)
{
  if (current != nullptr)
    current->DragLeave(clipboard, event, offered);
  current = target;
  return target != nullptr ? target->DragEnter(clipboard, event, offered) : kDragNone;
}
} // namespace

bool AddDragSource(CDragSources& sources, IDragDropSource* source)
{
  sources.push_back(source);
  return true;
}

bool RemoveDragSource(CDragSources& sources, IDragDropSource* source)
{
  return RemoveFirst(sources, source);
}

bool AddDropTarget(CDropTargets& targets, IDragDropTarget* target)
{
  targets.push_back(target);
  return true;
}

bool RemoveDropTarget(CDropTargets& targets, IDragDropTarget* target)
{
  return RemoveFirst(targets, target);
}

IDragDropSource* FindDragSourceAt(const CDragSources& sources, const Core::C2DPoint& point)
{
  return FindLastActiveAt(sources, point);
}

IDragDropTarget* FindDropTargetAt(const CDropTargets& targets, const Core::C2DPoint& point)
{
  return FindLastActiveAt(targets, point);
}

int EnterTarget(IDragDropTarget*& current, IDragDropTarget* target, System::IClipboard& clipboard,
                const IMouseEvent& event, int offered)
{
  // Entering the same target again sends it a new DragEnter without a DragLeave.
  if (current != nullptr && current != target)
    current->DragLeave(clipboard, event, offered);
  current = target;
  return target != nullptr ? target->DragEnter(clipboard, event, offered) : kDragNone;
}

int OverTarget(IDragDropTarget*& current, IDragDropTarget* target, System::IClipboard& clipboard,
               const IMouseEvent& event, int offered)
{
  // A newly reached target gets DragEnter in place of DragOver for this event, and its answer is
  // returned.
  if (target != current)
    return SwitchTo(current, target, clipboard, event, offered);
  return target != nullptr ? target->DragOver(clipboard, event, offered) : kDragNone;
}

void LeaveTarget(IDragDropTarget*& current, System::IClipboard& clipboard, const IMouseEvent& event, int offered)
{
  if (current == nullptr)
    return;
  current->DragLeave(clipboard, event, offered);
  current = nullptr;
}

int PrepareTarget(IDragDropTarget*& current, IDragDropTarget* target, System::IClipboard& clipboard,
                  const IMouseEvent& event, int offered)
{
  // The answer to DragEnter is dropped here, as PrepareForDrop decides.
  if (target != current)
    SwitchTo(current, target, clipboard, event, offered);
  if (current == nullptr)
    return kDragNone;
  const int ready = current->PrepareForDrop(clipboard, event, offered);
  // A target that refuses is forgotten without a DragLeave, so a later LeaveTarget does nothing.
  if (ready == 0)
    current = nullptr;
  return ready;
}

int DropOnTarget(IDragDropTarget*& current, IDragDropTarget* target, System::IClipboard& clipboard,
                 const IMouseEvent& event, int offered)
{
  if (target != current)
    SwitchTo(current, target, clipboard, event, offered);
  const int answer = current != nullptr ? current->Drop(clipboard, event, offered) : kDragNone;
  // Cleared whatever the answer, so the next drag starts with no target; Drop is the last call the
  // target gets, with no DragLeave after it.
  current = nullptr;
  return answer;
}

} // namespace Korva::GUI

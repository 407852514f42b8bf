/*
 * Matches a drag's clipboard and offered operations against registered receivers and answers the
 * one operation that would take place. DragEnter does the work for DragOver and PrepareForDrop as
 * well, keeping the observable operation and hovering state current. Drop chooses afresh, hands
 * the data over and puts both states back to rest.
 */
#include "Korva/GUI/CDragDropTargetBase.h"

#include "Korva/GUI/FormatNamesIterator.h"

#include <memory>

namespace Korva::GUI {

bool CDragDropTargetBase::IsActiveAt(const Core::C2DPoint&)
{
  return IsEnabled();
}

bool CDragDropTargetBase::AddReceiver(IClipboardDataReceiver* receiver, int operations)
{
  // A receiver that lists no formats is still kept and asked through CanReceive; it only adds
  // nothing to m_formats.
  m_receivers.push_back({receiver, operations});
  std::unique_ptr<CFormatsIterator> formats(receiver->CreateFormatsIterator());
  if (formats != nullptr)
    for (formats->Start(); !formats->IsDone(); formats->Next())
      m_formats.emplace(formats->GetCurrent());
  return true;
}

CFormatsIterator* CDragDropTargetBase::BuildSupportedTypesIterator() const
{
  return new Detail::TFormatNamesIterator<decltype(m_formats)>(&m_formats);
}

int CDragDropTargetBase::ReceivableMask(System::IClipboard& clipboard) const
{
  int mask = kDragNone;
  // The union of the masks of those receivers that can take this clipboard; none gives kDragNone.
  for (const CReceiver& entry : m_receivers)
    if (entry.receiver->CanReceive(clipboard))
      mask |= entry.operations;
  return mask;
}

void CDragDropTargetBase::SetOperation(int operation)
{
  if (operation == m_operation)
    return;
  m_operation = operation;
  m_operationChangedEvent.Notify();
}

void CDragDropTargetBase::SetHovering(bool hovering)
{
  if (hovering == m_hovering)
    return;
  m_hovering = hovering;
  m_hoveringChangedEvent.Notify();
}

int CDragDropTargetBase::ChooseForReceivers(System::IClipboard& clipboard, const IMouseEvent& event, int offered)
{
  // With one copy-only receiver and a source offering copy and move, the intersection is copy, so
  // copy is chosen even without a modifier.
  return ChooseOperation(ReceivableMask(clipboard) & offered, event);
}

int CDragDropTargetBase::DragEnter(System::IClipboard& clipboard, const IMouseEvent& event, int offered)
{
  const int operation = ChooseForReceivers(clipboard, event, offered);
  SetOperation(operation);
  // Hovering is only switched on here, by an acceptable operation; DragLeave and Drop switch it
  // off.
  if (!m_hovering && m_operation != kDragNone)
    SetHovering(true);
  return operation;
}

int CDragDropTargetBase::DragOver(System::IClipboard& clipboard, const IMouseEvent& event, int offered)
{
  return DragEnter(clipboard, event, offered);
}

int CDragDropTargetBase::PrepareForDrop(System::IClipboard& clipboard, const IMouseEvent& event, int offered)
{
  const int operation = DragEnter(clipboard, event, offered);
  if (operation == kDragNone)
    TellRefusal(clipboard);
  return operation;
}

// Another program's drag may show its data only at the drop: what was
// taken on trust during the drag and is refused then gets a reason.
void CDragDropTargetBase::TellRefusal(System::IClipboard& clipboard) const
{
  // Only receivers that cannot take the clipboard are told. One that can, but whose operations the
  // source does not offer, hears nothing.
  for (const CReceiver& entry : m_receivers)
    if (!entry.receiver->CanReceive(clipboard))
      entry.receiver->OnDropRefused(clipboard);
}

void CDragDropTargetBase::DragLeave(System::IClipboard&, const IMouseEvent&, int)
{
  SetOperation(kDragNone);
  SetHovering(false);
}

// The operation answered respects the receivers' masks as during the drag:
// a source told "move" deletes its item, so a copy-only receiver must never
// answer it.
int CDragDropTargetBase::Drop(System::IClipboard& clipboard, const IMouseEvent& event, int offered)
{
  const int chosen = ChooseForReceivers(clipboard, event, offered);
  SetOperation(chosen);
  // Notified before any receiver gets the data, and also for a drop that is refused.
  m_dropEvent.Notify();
  bool received = false;
  if (chosen != kDragNone)
    for (const CReceiver& entry : m_receivers)
      if (entry.receiver->CanReceive(clipboard))
        received = entry.receiver->Receive(clipboard) || received;
  if (chosen == kDragNone)
    TellRefusal(clipboard);
  // If no Receive succeeds, a chosen move is answered as kDragNone, so the source is not told that
  // its data was taken.
  const int answer = received ? chosen : kDragNone;
  SetOperation(answer);
  // Hovering ends while m_operation still holds the answer; the operation is cleared only
  // afterwards.
  SetHovering(false);
  SetOperation(kDragNone);
  return answer;
}

} // namespace Korva::GUI

/*
 * Serves drag data by format name from registered providers and reports the drag's progress
 * through change events. BeginDrag resets the operation and raises the dragging state,
 * SetDragOperation follows the drag, and EndDrag publishes the result, runs the move listeners and
 * returns to rest. The choice of one operation out of a mask is shared with the drop side.
 */
#include "Korva/GUI/CDragDropSourceBase.h"

#include "Korva/GUI/FormatNamesIterator.h"

#include <memory>

namespace Korva::GUI {

int ChooseOperation(int mask, const IMouseEvent& event)
{
  if ((mask & kDragCopy) != 0 && event.IsModifierDown(Keys::kModifierAlt))
    return kDragCopy;
  if ((mask & kDragLink) != 0 && event.IsModifierDown(Keys::kModifierCtrl))
    return kDragLink;
  // Without a usable modifier, move goes before copy and copy before link: a mask of copy and link
  // gives copy. A modifier whose operation is not in the mask is ignored.
  for (const int operation : {kDragMove, kDragCopy, kDragLink})
    if ((mask & operation) != 0)
      return operation;
  return kDragNone;
}

bool CDragDropSourceBase::IsActiveAt(const Core::C2DPoint&)
{
  return IsEnabled();
}

bool CDragDropSourceBase::AddDataProvider(IClipboardDataProvider* provider)
{
  std::unique_ptr<CFormatsIterator> formats(provider->CreateFormatsIterator());
  if (formats == nullptr)
    return false;
  bool added = false;
  // emplace stands left of || so that it runs for every format, even after one was added.
  for (formats->Start(); !formats->IsDone(); formats->Next())
    added = m_providers.emplace(Core::CCharString(formats->GetCurrent()), provider).second || added;
  return added;
}

CFormatsIterator* CDragDropSourceBase::CreateFormatsIterator()
{
  return new Detail::TFormatNamesIterator<decltype(m_providers)>(&m_providers);
}

bool CDragDropSourceBase::HasFormat(const char* format)
{
  const auto found = m_providers.find(Core::CCharString(format));
  return found != m_providers.end() && found->second != nullptr;
}

bool CDragDropSourceBase::WriteData(System::IClipboard& clipboard, const char* format)
{
  const auto found = m_providers.find(Core::CCharString(format));
  if (found == m_providers.end() || found->second == nullptr)
    return false;
  return found->second->WriteData(clipboard, format);
}

void CDragDropSourceBase::SetDragging(bool dragging)
{
  if (dragging == m_dragging)
    return;
  m_dragging = dragging;
  m_draggingChangedEvent.Notify();
}

int CDragDropSourceBase::BeginDrag(const Core::C2DPoint&, const IMouseEvent&)
{
  SetDragOperation(kDragNone);
  SetDragging(true);
  return m_allowedOperations;
}

void CDragDropSourceBase::SetDragOperation(int operation)
{
  if (operation == m_operation)
    return;
  m_operation = operation;
  m_operationChangedEvent.Notify();
}

void CDragDropSourceBase::EndDrag(int operation)
{
  SetDragOperation(operation);
  // Listeners run while IsDragging still holds and GetOperation still answers kDragMove. A move
  // outside the allowed mask does not run them.
  if (operation == kDragMove && (m_allowedOperations & kDragMove) != 0)
    for (Core::ICommand* listener : m_moveListeners)
      listener->Execute();
  SetDragging(false);
  SetDragOperation(kDragNone);
}

} // namespace Korva::GUI

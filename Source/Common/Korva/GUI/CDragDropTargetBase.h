#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Values/CEnable.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/GUI/DragDropInterfaces.h"

#include <set>
#include <vector>

namespace Korva::GUI {

// A drop target whose receivers each take the clipboard for a mask of
// operations. During the drag and at the drop, the operation answered is one
// that the receivers able to take the clipboard allow and the source offers.
// Receivers are not owned.
class CDragDropTargetBase : public Core::CEnable, public virtual IDragDropTarget
{
public:
  CDragDropTargetBase() = default;
  ~CDragDropTargetBase() override = default;

  bool IsActiveAt(const Core::C2DPoint& point) override;
  CFormatsIterator* BuildSupportedTypesIterator() const override;
  int DragEnter(System::IClipboard& clipboard, const IMouseEvent& event, int offered) override;
  int DragOver(System::IClipboard& clipboard, const IMouseEvent& event, int offered) override;
  void DragLeave(System::IClipboard& clipboard, const IMouseEvent& event, int offered) override;
  int PrepareForDrop(System::IClipboard& clipboard, const IMouseEvent& event, int offered) override;
  int Drop(System::IClipboard& clipboard, const IMouseEvent& event, int offered) override;

  bool AddReceiver(IClipboardDataReceiver* receiver, int operations);
  bool IsHovering() const { return m_hovering; }
  Core::IEventProvider& GetHoveringChangedEvent() { return m_hoveringChangedEvent; }
  int GetOperation() const { return m_operation; }
  Core::IEventProvider& GetOperationChangedEvent() { return m_operationChangedEvent; }
  Core::IEventProvider& GetDropEvent() { return m_dropEvent; }

private:
  struct CReceiver
  {
    IClipboardDataReceiver* receiver;
    int operations;
  };

  int ReceivableMask(System::IClipboard& clipboard) const;
  // Lets each receiver that cannot take the dropped data say why.
  void TellRefusal(System::IClipboard& clipboard) const;
  int ChooseForReceivers(System::IClipboard& clipboard, const IMouseEvent& event, int offered);
  void SetOperation(int operation);
  void SetHovering(bool hovering);

  std::vector<CReceiver> m_receivers;
  std::set<Core::CCharString> m_formats;
  int m_operation = kDragNone;
  bool m_hovering = false;
  Core::CEventProvider m_hoveringChangedEvent;
  Core::CEventProvider m_operationChangedEvent;
  Core::CEventProvider m_dropEvent;
};

} // namespace Korva::GUI

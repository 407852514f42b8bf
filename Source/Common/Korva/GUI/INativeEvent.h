#pragma once

#include "Korva/GUI/InputEvents.h"
#include "Platform/NativeGUI/NativeGUITypes.h"

namespace Korva::GUI {

// The platform event behind a toolkit event: the data the native back end
// delivered (Platform::NativeGUI), for the toolkit code that needs more than
// the toolkit event offers. Lives for one dispatch.
class INativeEvent
{
public:
  // Milliseconds; 0 when the event has no platform origin.
  virtual double GetTimestamp() const = 0;
  // The pointer or key data of the event; null when it carries none.
  virtual const Platform::NativeGUI::SMouseEvent* GetMouseData() const = 0;
  virtual const Platform::NativeGUI::SKeyEvent* GetKeyData() const = 0;
  virtual ~INativeEvent() = default;
};

namespace Private {
// The neutral event: no data, and its own native event. What toolkit events
// without a platform origin return, and what synthetic notifications (focus
// changes, resizes, destruction) carry.
class CDummyEvent : public virtual IEvent, public virtual INativeEvent
{
public:
  INativeEvent* GetNativeEvent() const override { return const_cast<CDummyEvent*>(this); }
  double GetTimestamp() const override { return 0; }
  const Platform::NativeGUI::SMouseEvent* GetMouseData() const override { return nullptr; }
  const Platform::NativeGUI::SKeyEvent* GetKeyData() const override { return nullptr; }
};
} // namespace Private

} // namespace Korva::GUI

#pragma once

namespace Korva::Platform::NativeGUI {
class INativeCursor;
}

namespace Korva::GUI {

// A reference to one platform cursor, cheap to copy; copies share it.
class ICursor
{
public:
  // Null when the cursor has none.
  virtual Platform::NativeGUI::INativeCursor* GetNativeCursor() const = 0;
  // A new cursor, owned by the caller, on the same platform cursor.
  virtual ICursor* Clone() const = 0;
  virtual ~ICursor() = default;
  // From now on this cursor refers to the platform cursor given, taking over
  // the caller's reference; its earlier clones keep the previous one.
  virtual void SetNativeCursor(Platform::NativeGUI::INativeCursor* cursor) = 0;
};

} // namespace Korva::GUI

#pragma once

namespace Korva::Platform::NativeGUI {
// A platform cursor, counted: whoever receives one from INativeGUI holds one
// reference and gives it back with Release. Retain and Release may be called
// on any thread; the cursor is made current on the GUI thread.
class INativeCursor
{
public:
  virtual void Retain() = 0;
  virtual void Release() = 0;
  // The toolkit cursor kind it shows (Korva::GUI::CCursor kinds; 0 arrow),
  // or -1 for a cursor loaded by name.
  virtual int GetKind() const = 0;

protected:
  virtual ~INativeCursor() = default;
};
} // namespace Korva::Platform::NativeGUI

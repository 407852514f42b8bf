#include "Platform/NativeGUI/GUIThread.h"

#include <cstdio>
#include <cstdlib>

// Apart from the rest of the GUI thread's code: only debug builds call it
// (KORVA_ASSERT_GUI_THREAD), so a release plug-in module links neither the
// print nor the abort, which inside a host would be the host's.
namespace Korva::Platform::NativeGUI {
void AssertGUIThread(const char* what)
{
  if (IsGUIThread())
    return;
  // An assert, not a report: the caller broke the GUI thread's contract, and
  // the stack of the abort shows where.
  std::fprintf(stderr, "GUI thread contract broken: %s called off the GUI thread\n", what);
  std::abort();
}
} // namespace Korva::Platform::NativeGUI

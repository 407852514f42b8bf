#include "Platform/X11/X11ConnectionErrors.h"

// Xlib's extension hooks; alone in this file, as the header defines min and
// max as macros.
#include <X11/Xlibint.h>

namespace Korva::Platform::X11 {
namespace {
// Xlib offers each error of a connection to that connection's extension
// hooks before the process's handler; a hook that answers True has taken it.
// Called by Xlib on whichever thread reads the connection's replies.
int TakeError(Display*, xError*, XExtCodes*, int* result)
{
  *result = 0;
  return True;
}

// The hooks above see only the errors read while the connection waits for a
// reply (XSync among them). An error read with the events (a drawing into a
// window a host destroyed, read by the loop's XPending) goes by the
// connection's conversion of wire errors instead, and one that converts to
// nothing reaches no handler.
Bool DropError(Display*, XErrorEvent*, xError*)
{
  return False;
}
} // namespace

void KeepConnectionErrors(Display* display)
{
  // A private extension record (no server extension behind it) carries the
  // hook; XCloseDisplay frees it.
  if (XExtCodes* codes = XAddExtension(display); codes != nullptr)
    (void)XESetError(display, codes->extension, TakeError);
  // Every error code, the core protocol's and the extensions'.
  for (int code = 1; code < 256; ++code)
    (void)XESetWireToError(display, code, DropError);
}
} // namespace Korva::Platform::X11

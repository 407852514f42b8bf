#pragma once

#include <X11/Xlib.h>

namespace KorvaExt::StandAlonePlugin {
// While it lives, Xlib's two error handlers (each one for the whole process)
// return instead of ending the process. The standalone program owns its
// process and sets this in its main; a plug-in never does.
// - The I/O handler: the display's own exit handler then decides what a lost
//   X server does, so the application saves its setup and stops its audio
//   before the process ends.
// - The protocol handler: the plug-ins the program hosts make requests on
//   connections of their own, and a failed request of theirs (a window that
//   went away) must not end the program, as Xlib's default handler would.
//   Our own connection keeps its errors to itself (KeepConnectionErrors);
//   a handler the program had already installed is left in place.
class CXlibErrorsReturn
{
public:
  CXlibErrorsReturn() : m_previousIO(XSetIOErrorHandler(ReturnIO))
  {
    // Installing the default first tells it apart from a handler of the
    // program's own.
    const XErrorHandler before = XSetErrorHandler(nullptr);
    const XErrorHandler xlibDefault = XSetErrorHandler(before);
    m_previous = before;
    if (before == xlibDefault)
      XSetErrorHandler(Return);
  }
  ~CXlibErrorsReturn()
  {
    XSetIOErrorHandler(m_previousIO);
    // A handler installed after ours stays.
    if (const XErrorHandler current = XSetErrorHandler(m_previous); current != Return)
      XSetErrorHandler(current);
  }
  CXlibErrorsReturn(const CXlibErrorsReturn&) = delete;
  CXlibErrorsReturn& operator=(const CXlibErrorsReturn&) = delete;

private:
  static int ReturnIO(Display*) { return 0; }
  static int Return(Display*, XErrorEvent*) { return 0; }
  XIOErrorHandler m_previousIO;
  XErrorHandler m_previous;
};
} // namespace KorvaExt::StandAlonePlugin

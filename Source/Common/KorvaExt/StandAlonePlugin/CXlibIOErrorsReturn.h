#pragma once

#include <X11/Xlib.h>

namespace KorvaExt::StandAlonePlugin {
// While it lives, Xlib's I/O error handler (one for the whole process)
// returns instead of ending the process, so that the display's own exit
// handler decides what a lost X server does: the application then saves its
// setup and stops its audio before the process ends. The standalone program
// owns its process and sets this in its main; a plug-in never does.
class CXlibIOErrorsReturn
{
public:
  CXlibIOErrorsReturn() : m_previous(XSetIOErrorHandler(Return)) {}
  ~CXlibIOErrorsReturn() { XSetIOErrorHandler(m_previous); }
  CXlibIOErrorsReturn(const CXlibIOErrorsReturn&) = delete;
  CXlibIOErrorsReturn& operator=(const CXlibIOErrorsReturn&) = delete;

private:
  static int Return(Display*) { return 0; }
  XIOErrorHandler m_previous;
};
} // namespace KorvaExt::StandAlonePlugin

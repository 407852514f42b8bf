// The GUI tests draw text too: the same fontconfig and cairo font caches as
// the graphics tests keep (see Graphics/LeakSuppressions.cpp). Mesa's
// off-screen OpenGL keeps state of its own for the process after its
// contexts are destroyed (a few hundred bytes, the same however much is
// drawn); it is not ours to free either. Its GLX driver does the same for
// every display it draws on (a few hundred bytes made once per loading of
// its software driver, which goes with the connection, so its own frames
// have no name by the time the report is made: what the driver keeps from
// the first drawing of the view's test scene is known by that frame, which
// makes OpenGL calls only). Allocations are unwound the slow
// way to see these names through libraries without frame pointers.
//
// Cairo's Xlib backend keeps a few small buffers of the uploads it makes to
// the override-redirect windows of pop-ups, tooltips and drag pictures
// (32 to 360 bytes, the same however often they open) past the closing of
// the connection; not yet traced inside cairo, so only those two ways in
// are named.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:FcInitLoadConfigAndFonts\nleak:cairo_toy_font_face_create\nleak:libOSMesa.so\nleak:libGLX_mesa.so\n"
         "leak:COpenGLWidget::DrawScene\n"
         "leak:CX11DragDrop::ShowImage\nleak:CX11View::CopyToWindow\n";
}

extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

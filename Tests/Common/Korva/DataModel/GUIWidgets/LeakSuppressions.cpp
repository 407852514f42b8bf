// The widget tests draw text (the parameter text control, the contact
// sheet's labels): the same fontconfig and cairo font caches as the graphics
// and GUI tests keep for the process (see Graphics/LeakSuppressions.cpp),
// not ours to free. Mesa's off-screen OpenGL, which the toolkit links, keeps
// state of its own likewise. Allocations are unwound the slow way to see
// these names through libraries without frame pointers.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:FcInitLoadConfigAndFonts\nleak:cairo_toy_font_face_create\nleak:libOSMesa.so\n"
         "leak:libfontconfig.so\nleak:CX11View::CopyToWindow\n";
}

extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

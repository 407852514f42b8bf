// The preferences window draws its tabs' text: fontconfig and cairo keep
// their font caches for the process, as in the widget tests, and Mesa's
// off-screen OpenGL, which the toolkit links, keeps state of its own.
// libportmidi keeps what its default-device lookup allocates. None of it is
// ours to free. Allocations are unwound the slow way to see these names
// through libraries without frame pointers.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:FcInitLoadConfigAndFonts\nleak:cairo_toy_font_face_create\nleak:libOSMesa.so\n"
         "leak:libfontconfig.so\nleak:find_default_device\n";
}

extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

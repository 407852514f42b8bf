// The cell's dialogs and menus draw text through the toolkit, off-screen and
// on the tests' own X server: the fontconfig and cairo font caches the
// process keeps (as the graphics and skin tests note) are not ours to free.
// Allocations are unwound the slow way to see these names through libraries
// without frame pointers.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:FcInitLoadConfigAndFonts\nleak:cairo_toy_font_face_create\nleak:libfontconfig.so\n"
         "leak:CX11View::CopyToWindow\n";
}

extern "C" const char* __asan_default_options()
{
  return "fast_unwind_on_malloc=0";
}

// These tests draw text (skins and dialogs), and fontconfig and cairo keep
// their font caches for the process's life: those are the process's, not
// leaks of ours. Every other leak is still reported. Allocations are
// unwound the slow way to see these names through libraries without frame
// pointers.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:FcInitLoadConfigAndFonts\nleak:cairo_toy_font_face_create\nleak:libfontconfig.so\n"
         "leak:libfreetype.so\nleak:libcairo.so\n";
}

extern "C" const char* __asan_default_options()
{
  return "fast_unwind_on_malloc=0";
}

// fontconfig's configuration and cairo's font caches, made once by the
// first round and kept by those libraries (they stay loaded for the
// process), are theirs to free, not the module's. Allocations are unwound
// the slow way to see these names through libraries without frame
// pointers.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:FcInitLoadConfigAndFonts\nleak:cairo_toy_font_face_create\nleak:libfontconfig.so\n"
         "leak:libcairo.so\nleak:libOSMesa.so\n";
}

extern "C" const char* __asan_default_options()
{
  return "fast_unwind_on_malloc=0";
}

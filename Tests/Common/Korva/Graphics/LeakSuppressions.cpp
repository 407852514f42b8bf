// fontconfig loads its configuration once per process and cairo makes its
// default ("toy") font face once; both keep these where the leak checker
// cannot see them (a fixed few hundred bytes however much is drawn). They are
// not ours to free, so the sanitizer build is told about them. Their stacks
// pass through libraries built without frame pointers, so allocations are
// unwound the slow way to see the functions named here.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:FcInitLoadConfigAndFonts\nleak:cairo_toy_font_face_create\n";
}

extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

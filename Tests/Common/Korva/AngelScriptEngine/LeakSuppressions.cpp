// What the drawing and OpenGL script tests reach that keeps memory for the
// process, not ours to free: fontconfig's configuration, cairo's default
// font face and the tables Mesa's off-screen OpenGL makes on its first
// current context. They are named by library: those are built without frame
// pointers, so the leak checker's fast unwinding stops at their first frame
// (the slow unwinding the graphics tests use makes the OpenGL tests crawl).
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\nleak:libcairo.so\nleak:libOSMesa.so\n";
}

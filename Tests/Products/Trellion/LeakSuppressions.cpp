// The editor tests draw the product's skin: the fontconfig and cairo font
// caches the process keeps are not ours to free, nor what a Debian plug-in's
// OpenGL editor leaves in Mesa's driver, unloaded by then (reached through
// the plug-in's frames, hence the deeper stacks), nor the few dozen small
// allocations amsynth keeps for the process's life. Allocations are unwound
// the slow way to see these names through libraries without frame
// pointers.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:FcInitLoadConfigAndFonts\nleak:cairo_toy_font_face_create\nleak:libOSMesa.so\n"
         "leak:libfontconfig.so\nleak:libcairo.so\nleak:CX11View::CopyToWindow\nleak:libGLX_mesa.so\n"
         "leak:3BandEQ-vst.so\nleak:amsynth_vst.so\n";
}

extern "C" const char* __asan_default_options()
{
  return "fast_unwind_on_malloc=0:malloc_context_size=64";
}

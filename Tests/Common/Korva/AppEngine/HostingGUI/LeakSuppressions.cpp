// The real editors' own leaks are theirs, not the host's: Debian's 3 Band EQ
// draws through Mesa's GLX, the JUCE peer keeps its message manager and
// X11 caches for the process's life. The X11 tests keep those modules
// loaded to the end (a module unloaded first leaves its leaks without a
// name), so the checker can tell them apart; the fontconfig and cairo font
// caches are the process's, as the skin tests note. Every other leak, ours
// included, is still reported. (Unwinding every allocation the slow way
// would make Mesa's software rendering too slow to test.)
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
  return "leak:3BandEQ-vst.so\nleak:KorvaJucePeer.so\nleak:libGLX_mesa.so\nleak:libGLX.so\nleak:libGL.so\n"
         "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libOSMesa.so\nleak:libX11.so\nleak:libxcb\n"
         "leak:FcInitLoadConfigAndFonts\nleak:cairo_toy_font_face_create\nleak:libfontconfig.so\n"
         "leak:libfreetype.so\nleak:libcairo.so\nleak:CX11View::CopyToWindow\n";
}

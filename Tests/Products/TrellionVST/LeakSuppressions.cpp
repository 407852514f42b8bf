// fontconfig's configuration and cairo's font caches, made once by the
// first round and kept by those libraries (they stay loaded for the
// process), are theirs to free, not the module's. Each is allocated inside
// the library, so the frame that calls the allocator names it even when
// the stack is unwound the fast way, through frame pointers, which these
// libraries lack further up. The slow unwinder on every allocation made a
// round with the editor take ten times as long (near a minute for four
// rounds of the instrument, spent building the editor from its skin, one
// small allocation after another), so these programs keep the sanitizer's
// default.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:FcInitLoadConfigAndFonts\nleak:cairo_toy_font_face_create\nleak:libfontconfig.so\n"
         "leak:libcairo.so\nleak:libOSMesa.so\n";
}

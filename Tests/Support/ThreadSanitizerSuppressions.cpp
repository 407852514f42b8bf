// The VST3 peer built with Debian's JUCE is outside code and is built
// without the sanitizers (a sanitized host loads it as it would load any
// plug-in). ThreadSanitizer sees its accesses but not the synchronisation
// inside it, and reports races between its own threads: those reports say
// nothing of our code and are left out. Debian's AngelScript library and
// its add-ons are outside code built the same way: ThreadSanitizer sees the
// frees and copies its objects make (through the interceptors) but not the
// atomic reference counts that order them, so a message object released on
// one script thread after another read it is reported; reports with a frame
// in those libraries are left out too. A program that ends with a JUCE-built
// plug-in still open (our host leaves it unclosed then, as the module's
// objects may be gone) has the peer's timer thread still running while the
// peer's own static objects are destroyed: its lock is then used after the
// peer's destructor ran, between two pieces of the peer alone, and those
// reports are left out as its races are. A JACK client whose server died
// is never closed (PortAudio's JACK host API cannot be shut down safely
// then), so libjack never joins its ended thread: that leak is left out.
// Everything else is reported.
#if defined(__SANITIZE_THREAD__)
#define KORVA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KORVA_THREAD_SANITIZER 1
#endif
#endif

#ifdef KORVA_THREAD_SANITIZER
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions()
{
  return "race:juce::\n"
         "mutex:juce::\n"
         "thread:libjack.so\n"
         "race:libangelscript.so\n"
         "race:libangelscript-addon.so\n";
}
#endif

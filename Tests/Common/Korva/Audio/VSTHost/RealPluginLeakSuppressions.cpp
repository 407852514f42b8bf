// The real plug-ins' own leaks are theirs, not the host's: amsynth keeps a
// few dozen small allocations for the process's life. LeakSanitizer asks
// this hook (in sanitizer builds only) which leaks not to report; every
// other leak, ours included, is still reported.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
  return "leak:amsynth_vst.so\n";
}

// PortMidi 217 reads the default device names from its preferences once per
// initialisation into strings it never frees (find_default_device in its ALSA
// back end): a few hundred bytes however often MIDI is enumerated. The
// library is not ours to mend, so the sanitizer build is told about it. Its
// stack passes through code built without frame pointers, so allocations are
// unwound the slow way to see the function named here.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:find_default_device\n";
}

extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

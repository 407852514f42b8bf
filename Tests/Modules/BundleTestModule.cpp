// A loadable module for the bundle tests: it counts how often its code was
// initialised, so a test can tell a fresh load from a shared one.
namespace {
int g_initialisations = 0;

struct SInitialisationCounter
{
  SInitialisationCounter() { ++g_initialisations; }
} g_counter;
} // namespace

extern "C" __attribute__((visibility("default"))) int KorvaBundleTestAnswer()
{
  return 42;
}

extern "C" __attribute__((visibility("default"))) int KorvaBundleTestInitialisations()
{
  return g_initialisations;
}

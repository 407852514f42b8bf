// A plug-in file of the scanner's test format. One source, built as several
// modules: SCAN_TEST_BEHAVIOUR says what it does when the scanner opens it
// (the format calls KorvaScanTestEntry when it opens the file and
// KorvaScanTestDescribe for each plug-in it lists), SCAN_TEST_PLUGINS which
// plug-ins it holds.
#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

#define SCAN_TEST_ANSWER 0
#define SCAN_TEST_SEGFAULT_IN_ENTRY 1
#define SCAN_TEST_ABORT_IN_OPEN 2
#define SCAN_TEST_HANG_IN_ENTRY 3
#define SCAN_TEST_EXIT_IN_ENTRY 4

namespace {
struct SPlugin
{
  const char* vendor;
  const char* name;
};

#if SCAN_TEST_PLUGINS == 1
// A shell of three.
const SPlugin g_plugins[] = {{"Korva Tests", "Alpha"}, {"Korva Tests", "Beta"}, {"Korva Tests", "Gamma"}};
#elif SCAN_TEST_PLUGINS == 2
// One plug-in that gives the same vendor and name as the shell's first.
const SPlugin g_plugins[] = {{"Korva Tests", "Alpha"}};
#elif SCAN_TEST_PLUGINS == 3
// Names that must not become paths as they are.
const SPlugin g_plugins[] = {{"..", "Dots"},
                             {"Ctl\x01Vendor", "Tab\tand\nLine"},
                             {"Slash/Vendor", "a/b:c\\d"},
                             {"   ", "No Vendor"},
                             {"Korva Tests", "/:\\ "},
                             {"Korva Tests", ".."},
                             {"Long", nullptr}};
#else
const SPlugin g_plugins[] = {{"Korva Tests", "Plain"}};
#endif

std::string LongName()
{
  std::string name;
  for (int i = 0; i < 40; ++i)
    name += "Long\xC3\xA9name";
  return name;
}
} // namespace

extern "C" __attribute__((visibility("default"))) int KorvaScanTestEntry()
{
#if SCAN_TEST_BEHAVIOUR == SCAN_TEST_SEGFAULT_IN_ENTRY
  std::raise(SIGSEGV);
#elif SCAN_TEST_BEHAVIOUR == SCAN_TEST_HANG_IN_ENTRY
  for (;;)
    ::pause();
#elif SCAN_TEST_BEHAVIOUR == SCAN_TEST_EXIT_IN_ENTRY
  // The nastiest end: the code a finished scan gives.
  std::exit(0);
#endif
  return static_cast<int>(sizeof g_plugins / sizeof g_plugins[0]);
}

// Fills vendor and name of plug-in index; false past the last.
extern "C" __attribute__((visibility("default"))) bool KorvaScanTestDescribe(int index, const char** vendor,
                                                                            const char** name)
{
#if SCAN_TEST_BEHAVIOUR == SCAN_TEST_ABORT_IN_OPEN
  std::abort();
#endif
  if (index < 0 || index >= static_cast<int>(sizeof g_plugins / sizeof g_plugins[0]))
    return false;
  static const std::string longName = LongName();
  *vendor = g_plugins[index].vendor;
  *name = g_plugins[index].name != nullptr ? g_plugins[index].name : longName.c_str();
  return true;
}

// Every test program runs with a home folder of its own: plug-ins, factories
// and the standalone variant create their documents, preferences and data
// folders when they are built (some of them while the program's static
// objects are made), and tests leave the user's folders alone.
// Its session bus address leads nowhere, so what a test opens as a plug-in
// inside a host (through the desktop portal) never reaches the user's
// desktop; the portal's tests run a bus of their own.
#include "Support/ScopedVariable.h"
#include "Support/TestFolder.h"

namespace {

struct STestHome
{
  Korva::Testing::CTestFolder folder;
  Korva::Testing::CScopedVariable home{"HOME", folder.GetPath()};
  Korva::Testing::CScopedVariable config{"XDG_CONFIG_HOME", nullptr};
  Korva::Testing::CScopedVariable data{"XDG_DATA_HOME", nullptr};
  Korva::Testing::CScopedVariable sessionBus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder.Join("no-session-bus")};
};

// Made before the static objects of the libraries and the tests (which have
// the default priority), and so gone after them.
__attribute__((init_priority(101))) STestHome g_testHome;

} // namespace

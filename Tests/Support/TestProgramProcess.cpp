// A test program owns its process as the standalone program does: the code
// under test may start its children, and a test that plays a plug-in inside
// a host takes that away for its scope (System::CProcessOwnerScope).
#include "Korva/System/Processes/CProgramProcessOwner.h"

namespace {
const bool g_claimed = (Korva::System::ClaimTheProcessForTheProgram(), true);
} // namespace

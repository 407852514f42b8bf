/*
 * Runs the program with its own handler's create and delete functions, requiring a display.
 */
#include "KorvaExt/StandAlonePlugin/ApplicationMain.h"

namespace KorvaExt::StandAlonePlugin {

int ApplicationMain(int argc, char** argv)
{
  return ApplicationMainWith(CreateApplicationHandler, DeleteApplicationHandler, argc, argv, true);
}

} // namespace KorvaExt::StandAlonePlugin

#pragma once

#include "Korva/GUI/Application/IApplication.h"

namespace KorvaExt::StandAlonePlugin {

// The process entry of the standalone program. "--RunLib NAME ARGUMENTS..."
// runs the named entry point (the plug-in scanner's child, which shows its
// progress window where $DISPLAY opens) with the arguments less "--RunLib",
// the program's path first, and answers its result; anything else, an unknown name included, runs the application
// with the program's handler, which needs an X display: without one it
// says so and answers 1.
int ApplicationMain(int argc, char** argv);
// The same with the handler's functions given; without requireDisplay the
// application also runs without windows.
int ApplicationMainWith(Korva::GUI::CreateApplicationHandlerFunction create,
                        Korva::GUI::DeleteApplicationHandlerFunction destroy, int argc, char** argv,
                        bool requireDisplay = false);

// The program's handler (CPluginApplication), defined with it.
Korva::GUI::IApplicationHandler* CreateApplicationHandler();
void DeleteApplicationHandler(Korva::GUI::IApplicationHandler* handler);

} // namespace KorvaExt::StandAlonePlugin

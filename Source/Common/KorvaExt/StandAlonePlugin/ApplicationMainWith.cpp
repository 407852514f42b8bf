#include "KorvaExt/StandAlonePlugin/ApplicationMain.h"

#include "Korva/Audio/PluginHost/Scanning/NamedEntryPoints.h"
#include "Korva/Audio/PluginHost/Scanning/ScanEntryPoint.h"
#include "Korva/GUI/Application/CApplication.h"
#include "Korva/System/Processes/CProgramProcessOwner.h"
#include "KorvaExt/StandAlonePlugin/CPluginScanProgressWindow.h"
#include "KorvaExt/StandAlonePlugin/CQuitOnSignals.h"
#include "KorvaExt/StandAlonePlugin/CXlibErrorsReturn.h"

#include <cstring>
#include <vector>

namespace KorvaExt::StandAlonePlugin {

int ApplicationMainWith(Korva::GUI::CreateApplicationHandlerFunction create,
                        Korva::GUI::DeleteApplicationHandlerFunction destroy, int argc, char** argv,
                        bool requireDisplay)
{
  // The program owns its process: it starts its scanner's children and the
  // desktop's opener, which the same code inside a host's process never does.
  Korva::System::ClaimTheProcessForTheProgram();
  if (argc > 2 && argv != nullptr && argv[1] != nullptr && std::strcmp(argv[1], "--RunLib") == 0 &&
      argv[2] != nullptr && argv[2][0] != '\0')
  {
    if (const auto entry = Korva::Audio::PluginHost::FindNamedEntryPoint(argv[2]); entry != nullptr)
    {
      // The scanner child started from the program's window shows its
      // progress, and a "Cancel", where there is a display to show them.
      Korva::Audio::PluginHost::SetPluginScanProgressDialogFactory(&CreatePluginScanProgressWindowOnDisplay);
      // Xlib's own end of a lost display (exit()) would run the scan's
      // exit hook, which blames the plug-in in progress.
      const CXlibErrorsReturn xlibErrorsReturn;
      std::vector<char*> arguments;
      arguments.push_back(argv[0]);
      for (int index = 2; index < argc; ++index)
        arguments.push_back(argv[index]);
      arguments.push_back(nullptr);
      return entry(argc - 1, arguments.data());
    }
  }
  // A terminal's Ctrl-C or the session's SIGTERM quits as the menu does.
  const CQuitOnSignals quitOnSignals;
  // A lost X server ends the program through its own quit without a
  // display, not through Xlib's exit(); a hosted plug-in's X error does not
  // end it.
  const CXlibErrorsReturn xlibErrorsReturn;
  return Korva::GUI::RunApplication(create, destroy, argc, argv, requireDisplay);
}

} // namespace KorvaExt::StandAlonePlugin

// The helper program that runs one of the named entry points linked into it
// in a process of its own: "RunLib [--RunLib] NAME ARGUMENTS...". The plug-in
// scanner starts it as its child ("PluginsScanExec"), so that a plug-in that
// crashes while it is inspected takes only this process down.
#include "Korva/Audio/PluginHost/Scanning/NamedEntryPoints.h"
#include "Korva/System/Processes/CProgramProcessOwner.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
  Korva::System::ClaimTheProcessForTheProgram();
  // The same command line as the standalone program's: "--RunLib" first.
  if (argc > 1 && std::strcmp(argv[1], "--RunLib") == 0)
  {
    argv[1] = argv[0];
    ++argv;
    --argc;
  }
  if (argc < 2 || argv[1] == nullptr || *argv[1] == '\0')
  {
    std::fprintf(stderr, "usage: RunLib [--RunLib] ENTRY [ARGUMENTS...]\n");
    return 2;
  }
  const Korva::Audio::PluginHost::NamedEntryPoint entry = Korva::Audio::PluginHost::FindNamedEntryPoint(argv[1]);
  if (entry == nullptr)
  {
    std::fprintf(stderr, "RunLib: no entry point named \"%s\"\n", argv[1]);
    return 2;
  }
  return entry(argc, argv);
}

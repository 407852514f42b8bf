// A program that runs the named entry points of the registry, as the
// product's programs do on "--RunLib NAME ...": the child side of the VST2
// host's moved-module search in the tests.

#include "Korva/Audio/PluginHost/NamedEntryPoints.h"
#include "Korva/Audio/VSTHost/VSTMovedBundleSearch.h"

#include <cstring>

int main(int argc, char** argv)
{
  // Links the search's registration into this program.
  volatile auto keep = &Korva::Audio::VSTHost::RunMovedVSTBundleSearch;
  (void)keep;
  if (argc < 3 || std::strcmp(argv[1], "--RunLib") != 0)
    return 2;
  const auto entry = Korva::Audio::PluginHost::FindNamedEntryPoint(argv[2]);
  return entry != nullptr ? entry(argc - 3, argv + 3) : 2;
}

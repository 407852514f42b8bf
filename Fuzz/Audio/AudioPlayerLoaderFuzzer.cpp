// The path of an audio file dropped on a cell, as the desktop hands it over:
// any text, inside the user's documents folder or not (the first byte picks
// which). The loader always makes a player value, and the "File Path" it
// stores is the dropped path normalised, relative to the documents folder
// exactly when it lies inside it: resolved against that folder it names the
// dropped file again, and normalising it again changes nothing.

#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/BuiltInEffects.h"
#include "Korva/Audio/PluginHost/Loaders/CAudioPlayerLoader.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/System/Files/PathUtilities.h"
#include "Korva/System/Files/StandardFolders.h"

#include "FuzzCheck.h"
#include "FuzzWorkFolder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

using namespace Korva;

namespace {

// A home of the process's own, so the documents folder is known and the
// user's is left alone; removed at exit.
struct SHome
{
  SHome() : home("korva-player-loader")
  {
    char* found = nullptr;
    System::GetUserDocumentsFolder(found);
    documents = found != nullptr ? found : "";
    delete[] found;
    (void)Audio::PluginHost::RegisterBuiltInEffects("Vantrel's Trellion", 8);
  }
  CFuzzHome home;
  std::string documents;
};

const SHome& Home()
{
  static const SHome home;
  return home;
}

std::string Normalized(const std::string& path)
{
  Core::CCharString text(path.c_str());
  System::NormalizePath(text);
  return text.GetString();
}

// The "File Path" the value hands its player.
std::string StoredPath(const DataModel::Objects::IDynamicPropertyValue& value)
{
  const auto* builtIn = static_cast<const Audio::PluginHost::CBuiltInPluginPropertyValue*>(
      value.GetInterface(Audio::PluginHost::CBuiltInPluginPropertyValue::GetClassId()));
  KORVA_FUZZ_CHECK(builtIn != nullptr && builtIn->GetPlugin() != nullptr);
  const Audio::Plugin::IAudioProcessor::CStrings* strings =
      builtIn->GetPlugin()->Get()->GetAudioProcessor().GetStrings();
  KORVA_FUZZ_CHECK(strings != nullptr && strings->GetCount() > 0);
  const std::unique_ptr<char[]> text(strings->GetAt(0)->CreateValue());
  return text != nullptr ? text.get() : "";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const SHome& home = Home();
  if (size == 0 || home.documents.empty())
    return 0;
  // The text up to its first NUL, as a C string carries it.
  const char* text = reinterpret_cast<const char*>(data) + 1;
  const std::string rest(text, strnlen(text, size - 1));
  const std::string dropped = data[0] % 2 == 0 ? rest : home.documents + "/" + rest;

  Audio::DSP::CAudioPlayerLoader loader;
  const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(loader.Load(dropped.c_str()));
  KORVA_FUZZ_CHECK(value != nullptr);
  const std::string stored = StoredPath(*value);
  const std::string normalized = Normalized(dropped);
  KORVA_FUZZ_CHECK(Normalized(stored) == stored);
  Core::CCharString relative(normalized.c_str());
  if (System::MakeRelativePath(relative, home.documents.c_str()))
  {
    KORVA_FUZZ_CHECK(stored == relative.GetString());
    KORVA_FUZZ_CHECK(Normalized(home.documents + "/" + stored) == normalized);
  }
  else
    KORVA_FUZZ_CHECK(stored == normalized);
  return 0;
}

#include "KorvaExt/StandAlonePlugin/Engine/AudioMIDISetupFile.h"

#include <cstdio>
#include <string>

#include "Korva/Serialization/CXmlDataObject.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"

namespace KorvaExt::StandAlonePlugin {
namespace {
// The document's root: the engine's values are its attributes and children.
constexpr const char* kRootName = "Config";

bool WriteWholeFile(const std::string& path, const char* text)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  const std::string content = text;
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  return std::fclose(file) == 0 && written;
}
} // namespace

bool SaveAudioMIDISetup(CAudioMIDIEngine& engine, const char* path)
{
  Korva::Serialization::CXmlDataObject document(kRootName, 0);
  if (!engine.WriteSetup(document))
    return false;
  char* text = nullptr;
  if (!document.SaveToString(text) || text == nullptr)
    return false;
  const std::string temporary = std::string(path) + ".new";
  const bool written = WriteWholeFile(temporary, text);
  delete[] text;
  if (!written || std::rename(temporary.c_str(), path) != 0)
  {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool LoadAudioMIDISetup(CAudioMIDIEngine& engine, const char* path)
{
  Korva::Serialization::CXmlDataObject document(kRootName, 0);
  if (!document.LoadFromFile(path))
    return false;
  return engine.ReadSetup(document);
}
} // namespace KorvaExt::StandAlonePlugin

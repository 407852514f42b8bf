#include "KorvaExt/StandAlonePlugin/Engine/AudioMIDISetupFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/System/Files/WholeFiles.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"

namespace KorvaExt::StandAlonePlugin {
namespace {
// The document's root: the engine's values are its attributes and children.
constexpr const char* kRootName = "Config";
constexpr int kMaxKeptCopies = 100;

bool WriteWholeFile(const std::string& path, const char* text, std::string& problem)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
  {
    problem = std::strerror(errno);
    return false;
  }
  const size_t length = std::strlen(text);
  const bool written = std::fwrite(text, 1, length, file) == length;
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed)
    problem = std::strerror(written ? errno : writeError);
  return written && closed;
}

// Moves an unreadable file out of the way; the name it now has, or "".
std::string MoveAside(const std::string& path)
{
  for (int copy = 1; copy <= kMaxKeptCopies; ++copy)
  {
    const std::string aside = path + ".unreadable" + (copy > 1 ? "-" + std::to_string(copy) : std::string());
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(aside, error)))
      continue;
    std::filesystem::rename(path, aside, error);
    return error ? std::string() : aside;
  }
  return {};
}

SAudioMIDISetupLoad Unreadable(const std::string& path, std::string problem)
{
  SAudioMIDISetupLoad load;
  load.result = SAudioMIDISetupLoad::kUnreadable;
  load.problem = std::move(problem);
  load.keptAs = MoveAside(path);
  return load;
}
} // namespace

bool SaveAudioMIDISetup(CAudioMIDIEngine& engine, const char* path, std::string* problem)
{
  std::string why;
  auto fail = [&](std::string reason) {
    if (problem != nullptr)
      *problem = std::move(reason);
    return false;
  };
  Korva::Serialization::CXmlDataObject document(kRootName, 0);
  if (!engine.WriteSetup(document))
    return fail("a setting could not be written");
  char* text = nullptr;
  if (!document.SaveToString(text) || text == nullptr)
    return fail("the document could not be made");
  const std::string temporary = std::string(path) + ".new";
  const bool written = WriteWholeFile(temporary, text, why);
  delete[] text;
  if (!written)
  {
    std::remove(temporary.c_str());
    return fail(why);
  }
  if (std::rename(temporary.c_str(), path) != 0)
  {
    why = std::strerror(errno);
    std::remove(temporary.c_str());
    return fail(why);
  }
  return true;
}

SAudioMIDISetupLoad LoadAudioMIDISetupFile(CAudioMIDIEngine& engine, const char* path)
{
  SAudioMIDISetupLoad load;
  std::string text;
  const Korva::System::EFileReadResult read = Korva::System::ReadWholeTextFile(path, text, kMaxAudioMIDISetupBytes);
  if (read == Korva::System::EFileReadResult::kMissing)
    return load;
  if (read != Korva::System::EFileReadResult::kRead)
    return Unreadable(path, Korva::System::DescribeFileReadResult(read));
  Korva::Serialization::CXmlDataObject document(kRootName, 0);
  if (!document.LoadFromString(text.data(), text.size()))
    return Unreadable(path, text.empty() ? "the file is empty" : "it is no XML document: " + document.GetLoadError());
  if (document.GetRootName() != kRootName)
    return Unreadable(path, "it is no setup document (its root element is <" + std::string(document.GetRootName()) +
                                ">)");
  load.result = engine.ReadSetup(document) ? SAudioMIDISetupLoad::kLoaded : SAudioMIDISetupLoad::kIncomplete;
  return load;
}

bool LoadAudioMIDISetup(CAudioMIDIEngine& engine, const char* path)
{
  return LoadAudioMIDISetupFile(engine, path).result == SAudioMIDISetupLoad::kLoaded;
}
} // namespace KorvaExt::StandAlonePlugin

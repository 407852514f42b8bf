#include "KorvaExt/StandAlonePlugin/Engine/AudioMIDISetupFile.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Xml/XmlDocumentEncoding.h"
#include "Korva/System/Files/WholeFiles.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"

namespace KorvaExt::StandAlonePlugin {
namespace {
// The document's root: the engine's values are its attributes and children.
constexpr const char* kRootName = "Config";
constexpr int kMaxKeptCopies = 100;

// The name of the first free copy beside path ("<path><suffix>", then
// "-2" and on), or "".
std::string FreeAsideName(const std::string& path, const char* suffix)
{
  for (int copy = 1; copy <= kMaxKeptCopies; ++copy)
  {
    const std::string aside = path + suffix + (copy > 1 ? "-" + std::to_string(copy) : std::string());
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(aside, error)))
      return aside;
  }
  return {};
}

// Moves an unreadable file out of the way; the name it now has, or "".
std::string MoveAside(const std::string& path)
{
  const std::string aside = FreeAsideName(path, ".unreadable");
  std::error_code error;
  if (!aside.empty())
    std::filesystem::rename(path, aside, error);
  return aside.empty() || error ? std::string() : aside;
}

// Copies a file read in part beside it: the save at quit writes what was
// read with defaults for the rest, and the user's own file stays. The name
// of the copy, or "".
std::string CopyAside(const std::string& path)
{
  const std::string aside = FreeAsideName(path, ".incomplete");
  std::error_code error;
  if (!aside.empty())
    std::filesystem::copy_file(path, aside, std::filesystem::copy_options::none, error);
  return aside.empty() || error ? std::string() : aside;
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
  why = Korva::System::ReplaceFile(path, text);
  delete[] text;
  return why.empty() || fail(why);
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
  // A setup copied from another machine may have been saved by an editor
  // in another encoding.
  if (std::string problem; !Korva::Serialization::XmlDocumentEncoding::ConvertToUtf8(text, problem))
    return Unreadable(path, std::move(problem));
  Korva::Serialization::CXmlDataObject document(kRootName, 0);
  if (!document.LoadFromString(text.data(), text.size()))
    return Unreadable(path, text.empty() ? "the file is empty" : "it is no XML document: " + document.GetLoadError());
  if (document.GetRootName() != kRootName)
    return Unreadable(path, "it is no setup document (its root element is <" + std::string(document.GetRootName()) +
                                ">)");
  if (engine.ReadSetup(document))
  {
    load.result = SAudioMIDISetupLoad::kLoaded;
    return load;
  }
  load.result = SAudioMIDISetupLoad::kIncomplete;
  load.problem = "a setting is missing or out of range";
  load.keptAs = CopyAside(path);
  return load;
}

bool LoadAudioMIDISetup(CAudioMIDIEngine& engine, const char* path)
{
  return LoadAudioMIDISetupFile(engine, path).result == SAudioMIDISetupLoad::kLoaded;
}
} // namespace KorvaExt::StandAlonePlugin

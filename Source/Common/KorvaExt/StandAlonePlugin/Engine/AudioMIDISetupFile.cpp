#include "KorvaExt/StandAlonePlugin/Engine/AudioMIDISetupFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/System/Files/WholeFiles.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"

namespace KorvaExt::StandAlonePlugin {
namespace {
// The document's root: the engine's values are its attributes and children.
constexpr const char* kRootName = "Config";
constexpr int kMaxKeptCopies = 100;

std::string ErrorText(int number)
{
  return std::error_code(number, std::generic_category()).message();
}

// Writes text into a new file at path and onto the disk: "" once it is
// there, else why not. What a killed save left there goes first; O_EXCL
// then keeps a link planted in between from being written through.
std::string WriteNewFile(const std::string& path, const char* text)
{
  std::error_code ignored;
  if (std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::directory)
    std::filesystem::remove(path, ignored);
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0)
    return ErrorText(errno);
  const size_t length = std::strlen(text);
  size_t written = 0;
  int error = 0;
  while (written < length && error == 0)
  {
    const ssize_t count = ::write(descriptor, text + written, length - written);
    if (count > 0)
      written += static_cast<size_t>(count);
    else if (count == 0)
      error = EIO;
    else if (errno != EINTR)
      error = errno;
  }
  // Without the sync, a crash soon after the rename may leave an empty
  // setup where the saved one was.
  if (error == 0 && ::fsync(descriptor) != 0)
    error = errno;
  if (::close(descriptor) != 0 && error == 0)
    error = errno;
  if (error != 0)
    std::filesystem::remove(path, ignored);
  return error == 0 ? std::string() : ErrorText(error);
}

// The file a save replaces: a setup kept as a link (into a folder of the
// user's own settings, say) stays a link, and the file it names is written.
std::string SaveTarget(const char* path)
{
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error))
    return path;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? std::string(path) : resolved.string();
}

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
  const std::string target = SaveTarget(path);
  const std::string temporary = target + ".new";
  why = WriteNewFile(temporary, text);
  delete[] text;
  if (!why.empty())
    return fail(why);
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error)
  {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return fail(error.message());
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

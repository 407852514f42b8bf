/*
 * Takes the first file of a drop into a model object and tells the bound objects where it came
 * from. CanReceive answers while the drag is under way, Receive does the load, and OnDropRefused
 * puts the reason for a refusal in the log. They share DroppedPath for the path and RefusalOf for
 * the folder and type rules, so the answer during the drag and the one at the drop follow the same
 * rules. Receive writes the path, root index and name only after a successful load, so a failed
 * one leaves them untouched.
 */
#include "Korva/AppEngine/SkinUI/Connections/CObjectFileDataReceiver.h"

#include "Korva/AppEngine/CustomActions/IFileDropHandler.h"
#include "Korva/AppEngine/GUIActions/CObjectDataProvider.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Buffers/IConstBuffer.h"
#include "Korva/System/Clipboard/ClipboardFormats.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Korva::AppEngine {
namespace {
// Whether the file URL's data is there (a drag of another program's has
// only announced it until the drop).
bool HasFileURLData(System::IClipboard& clipboard)
{
  const std::unique_ptr<Core::IConstBuffer> data(clipboard.GetData(System::GetFileURLClipboardFormat()));
  return data != nullptr;
}

// The types for a reader: each pattern once whatever its letter case
// ("*.wav,*.WAV,*.aif" gives "*.wav, *.aif").
std::string ReadableTypes(const std::string& types)
{
  std::vector<std::string> seen;
  std::string text;
  for (const std::string& pattern : CoreUtilities::SplitNonEmpty(types, ','))
  {
    // The lower-case form serves only for the comparison; the text keeps the spelling met first.
    const std::string folded = CoreUtilities::ToLowerASCII(pattern);
    if (std::find(seen.begin(), seen.end(), folded) != seen.end())
      continue;
    seen.push_back(folded);
    text += (text.empty() ? "" : ", ") + pattern;
  }
  return text;
}

// The dropped file's path, normalised; empty without one.
std::string DroppedPath(System::IClipboard& clipboard)
{
  char* path = nullptr;
  if (!System::GetClipboardFileURL(clipboard, path) || path == nullptr)
    return {};
  // The path arrives as a char array the caller must delete; taking it over at once covers the
  // returns and any exception below.
  const std::unique_ptr<char[]> owned(path);
  Core::CCharString normalised(owned.get());
  System::NormalizePath(normalised);
  return normalised.GetString();
}

// The file's name in quotes, as the log names it ("take.wav").
std::string QuotedNameOf(const std::string& path)
{
  const std::unique_ptr<char[]> name(System::GetFileName(Core::CCharString(path.c_str())));
  return "\"" + std::string(name != nullptr ? name.get() : path.c_str()) + "\"";
}
} // namespace

void CObjectFileDataReceiver::SetRootPaths(const char* paths)
{
  // Starts from an empty list, so a new call replaces the earlier roots and null clears them.
  m_roots = System::CPathList();
  if (paths != nullptr)
    m_roots.AddPaths(paths, ';');
}

GUI::CFormatsIterator* CObjectFileDataReceiver::CreateFormatsIterator()
{
  return ObjectClipboard::CreateFormatIterator(System::GetFileURLClipboardFormat());
}

bool CObjectFileDataReceiver::AcceptsFile(const std::string& path) const
{
  if (m_fileTypes.empty() || m_fileTypes == "*.*")
    return true;
  const std::unique_ptr<char[]> extension(System::GetExtension(Core::CCharString(path.c_str())));
  // The extension carries its dot, so "take.wav" becomes "*.wav" and is compared with whole
  // patterns. For "*.aif,*.wav" the first pass compares characters 0 to 4, the second 6 to 10,
  // which match. Patterns are not trimmed: a space after a comma counts as part of the next one.
  const std::string wanted = std::string("*") + extension.get();
  std::size_t start = 0;
  while (start <= m_fileTypes.size())
  {
    const std::size_t end = std::min(m_fileTypes.find(',', start), m_fileTypes.size());
    if (m_fileTypes.compare(start, end - start, wanted) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

bool CObjectFileDataReceiver::CanReceive(System::IClipboard& clipboard)
{
  const std::string path = DroppedPath(clipboard);
  // An empty path has two causes. If a file is announced but its data is not there yet, the answer
  // is yes and Receive checks later; if the data is there but gives no path, the answer is no.
  if (path.empty())
    return System::HasClipboardFileURL(clipboard) && !HasFileURLData(clipboard);
  return RefusalOf(path).empty();
}

std::string CObjectFileDataReceiver::RefusalOf(const std::string& path) const
{
  const std::string quoted = QuotedNameOf(path);
  const std::string types = m_fileTypes.empty() || m_fileTypes == "*.*" ? "" : " (" + ReadableTypes(m_fileTypes) + ")";
  // The folder test comes first because a folder may be named like a file, such as "take.wav", and
  // would pass the type rule.
  if (System::IsFolder(path.c_str()))
    return quoted + " is a folder; drop a file" + types + ".";
  if (!AcceptsFile(path))
    return quoted + " is not a file of a type taken here" + types + ".";
  return "";
}

void CObjectFileDataReceiver::Refuse(const std::string& why) const
{
  if (m_log != nullptr)
    m_log->AddMessage(Core::IMessageLog::kError, ("Drop refused: " + why).c_str(), 0);
}

void CObjectFileDataReceiver::OnDropRefused(System::IClipboard& clipboard)
{
  // With no file data there is no name to report, so nothing is logged.
  if (!System::HasClipboardFileURL(clipboard) || !HasFileURLData(clipboard))
    return;
  const std::string path = DroppedPath(clipboard);
  const std::string why = path.empty() ? "what was dropped is not a file of this computer." : RefusalOf(path);
  // An acceptable path means the refusal had another cause, such as a failed load, which Receive
  // has already logged; a second message is avoided.
  if (why.empty())
    return;
  // Only the first file of a drop is looked at: the others did not count.
  const std::string others = FilesNotUsed(clipboard);
  Refuse(others.empty() ? why : why + " One file a drop: " + others + ".");
}

int CObjectFileDataReceiver::FindRoot(std::string& path) const
{
  Core::CCharString candidate(path.c_str());
  System::NormalizePath(candidate);
  const int index = m_roots.MakeRelative(candidate);
  path = candidate.GetString();
  return index;
}

bool CObjectFileDataReceiver::Load(const std::string& path)
{
  const Runtime::IDynamicObject* object = m_loader.GetObject();
  // The handler is looked up afresh at each load, so one registered after this receiver was set up
  // is still found. Its answer is final: when it fails, the loader is not tried as well.
  IFileDropHandler* handler =
      m_handlers != nullptr && object != nullptr ? m_handlers->GetFileDropHandler(*object) : nullptr;
  return handler != nullptr ? handler->LoadDroppedFile(path.c_str()) : m_loader.LoadFromFile(path.c_str());
}

// A drop takes one file, the first; a user who dragged several learns
// which were left: "2 others were not used: "b.wav", "c.wav"", or empty
// for a drop of one.
std::string CObjectFileDataReceiver::FilesNotUsed(System::IClipboard& clipboard)
{
  const std::vector<std::string> entries = System::GetClipboardFileURLEntries(clipboard);
  if (entries.size() < 2)
    return "";
  std::string names;
  for (std::size_t index = 1; index < entries.size(); ++index)
    names += (index > 1 ? ", " : "") + QuotedNameOf(entries[index]);
  const std::size_t left = entries.size() - 1;
  return std::to_string(left) + (left == 1 ? " other was not used: " : " others were not used: ") + names;
}

void CObjectFileDataReceiver::NameFilesNotTaken(System::IClipboard& clipboard, const std::string& taken) const
{
  // Logged as a warning rather than an error, since the drop itself succeeded.
  const std::string others = FilesNotUsed(clipboard);
  if (m_log == nullptr || others.empty())
    return;
  const std::string text =
      "Only " + QuotedNameOf(taken) + " of the files dropped was taken (one file a drop); " + others + ".";
  m_log->AddMessage(Core::IMessageLog::kWarning, text.c_str(), 0);
}

bool CObjectFileDataReceiver::Receive(System::IClipboard& clipboard)
{
  const std::string full = DroppedPath(clipboard);
  // The rules are tested again here because CanReceive may have said yes before the path was
  // known.
  if (full.empty() || !RefusalOf(full).empty())
    return false;
  if (!Load(full))
  {
    Refuse("\"" + full + "\" could not be loaded here.");
    return false;
  }
  NameFilesNotTaken(clipboard, full);
  if (m_pathString != nullptr || m_rootIndex != nullptr)
  {
    // FindRoot rewrites its argument, so it gets a copy; the full path is still needed for the
    // name below.
    std::string path = full;
    const int root = FindRoot(path);
    // The index is written before the path, so whatever reacts to the path string can already read
    // the root it is relative to.
    if (m_rootIndex != nullptr)
    {
      m_rootIndex->BeginCapture();
      m_rootIndex->SetValue(root);
      m_rootIndex->EndCapture();
    }
    if (m_pathString != nullptr)
      m_pathString->SetValue(path.c_str());
  }
  if (m_nameString != nullptr)
  {
    // Taken from the full path, so the name does not depend on the root found: "/x/Presets/a.wav"
    // gives "a".
    const std::unique_ptr<char[]> name(System::GetFileNameWithoutExtension(Core::CCharString(full.c_str())));
    m_nameString->SetValue(name.get());
  }
  return true;
}
} // namespace Korva::AppEngine

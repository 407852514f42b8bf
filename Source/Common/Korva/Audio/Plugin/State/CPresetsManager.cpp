/*
 * Keeps two lists of preset files found on disk, factory and user, and numbers them as one
 * sequence, with user presets following the factory ones. A scan fills the lists and the bank
 * starts; lookup, stepping and bank code all work on those shared indices. Loading parses a file,
 * records its path and selection, then hands the document to the owner; saving has the owner fill
 * a document, writes it and rescans the user folder. The lists, selection and last errors share
 * m_presetLock, which is released before the owner reads or writes state and before listeners are
 * notified, so they can call the getters.
 */
#include "Korva/Audio/Plugin/State/CPresetsManager.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "Korva/Audio/Plugin/State/ApplicativeContext.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/System/Files/CSortedDirectoryWalker.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"
#include "Korva/System/Threads/CThread.h"
#include "Korva/System/Threads/RealtimeScope.h"

namespace Korva::Audio::Plugin {

namespace {

Core::CCharString Normalized(const char* path)
{
  Core::CCharString text(path);
  System::NormalizePath(text);
  return text;
}

// Compares from the last dot on, so kPresetExtension has to include the dot. The match is
// case-sensitive, and a name without a dot is refused.
bool IsPresetFileName(const char* name)
{
  const char* dot = std::strrchr(name, '.');
  return dot != nullptr && std::strcmp(dot, CPresetsManager::kPresetExtension) == 0;
}

Core::CCharString JoinPath(const char* folder, const char* name)
{
  Core::CCharString path(folder);
  System::AppendPathElement(path, name);
  return path;
}

// The document a preset is read from or written to, tagged with its context.
struct SPresetDocument
{
  // A null context means an ordinary preset. The document is given the address of the attributes,
  // so these are declared first and outlive it on destruction.
  explicit SPresetDocument(const char* context) : document("Preset", 0)
  {
    attributes.SetValue(kApplicativeContextKey, context != nullptr ? context : kPresetContext);
    document.SetContext(&attributes);
  }
  Containers::CNamedAttributes attributes;
  Serialization::CXmlDataObject document;
};

} // namespace

// The factory folder has to be scanned first: its count is the index at which the user presets
// start. It is scanned only here, while the user folder is read again on each rescan.
CPresetsManager::CPresetsManager(const IAudioPluginDataPath& paths, IPresetsOwner& owner, bool storeStateInPresets)
    : m_paths(paths), m_owner(owner), m_storeStateInPresets(storeStateInPresets)
{
  {
    Core::CScopedLock lock(m_presetLock);
    ScanPresetFolder(m_paths.GetFactoryPresetsFolder(), m_factoryFolder, m_factoryList, 0, nullptr);
  }
  RescanUserPresets();
}

CPresetsManager::~CPresetsManager() = default;

// Depth first, subfolders before the folder's own files, and returns how many presets it added. A
// preset's index is baseIndex plus its position in the list. Only the outermost call passes
// bankStarts on, so nested folders belong to their top-level folder's bank. With 10 factory
// presets, user folders of 3 and 2 presets and one loose file, the starts become 10, 13 and 15.
int CPresetsManager::ScanPresetFolder(const char* folderPath, CFolder& node, CPresetList& list, int baseIndex,
                                      std::vector<int>* bankStarts)
{
  KORVA_ASSERT_NOT_REALTIME("CPresetsManager: a scan of the presets folders");
  if (folderPath == nullptr || folderPath[0] == '\0')
    return 0;
  int found = 0;
  System::CSortedDirectoryWalker folders(folderPath, System::CSortedDirectoryWalker::kByBaseName);
  for (folders.Start(); !folders.IsDone(); folders.Next())
  {
    const char* name = folders.GetCurrent();
    // Without skipping "." and ".." the recursion would re-enter the same folder or climb out of
    // it.
    if (!folders.IsFolder() || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
      continue;
    // Taken before the recursion appends to the list. A folder without presets still gets a bank,
    // whose start equals that of the next one.
    const int firstIndex = baseIndex + static_cast<int>(list.items.size());
    CFolder& subFolder = node.AddSubFolder(name);
    found += ScanPresetFolder(JoinPath(folderPath, name).GetString(), subFolder, list, baseIndex, nullptr);
    if (bankStarts != nullptr)
      bankStarts->push_back(firstIndex);
  }

  bool firstFile = true;
  System::CSortedDirectoryWalker files(folderPath, System::CSortedDirectoryWalker::kByBaseName);
  for (files.Start(); !files.IsDone(); files.Next())
  {
    const char* name = files.GetCurrent();
    if (files.IsFolder() || !IsPresetFileName(name))
      continue;
    // Loose files share a single bank after the folder banks, opened only when a first preset file
    // turns up.
    if (bankStarts != nullptr && firstFile)
      bankStarts->push_back(baseIndex + static_cast<int>(list.items.size()));
    firstFile = false;
    const int position = static_cast<int>(list.items.size());
    list.items.push_back(
        std::make_unique<CXMLPresetFile>(this, baseIndex + position, JoinPath(folderPath, name).GetString()));
    // The folder node stores the position within its own list, not the overall index;
    // ChooseDefaultPresetLocked relies on this to index m_userList directly.
    node.AddItem(position);
    ++found;
  }
  return found;
}

// A preset named "Default" directly in the user root wins over any factory one; user subfolders
// are not searched. Among factory presets of that name, at any depth, the last one is taken. The
// result is a plain pointer into the lists, so this must run again after the user list is rebuilt.
void CPresetsManager::ChooseDefaultPresetLocked()
{
  m_defaultPreset = nullptr;
  const Containers::IConstValueVector<int>& rootItems = m_userFolder.GetItems();
  for (int item = 0; item < rootItems.GetCount() && m_defaultPreset == nullptr; ++item)
  {
    const CXMLPresetFile* preset = m_userList.items[static_cast<size_t>(rootItems.GetValue(item))].get();
    if (std::strcmp(preset->GetName(), "Default") == 0)
      m_defaultPreset = preset;
  }
  if (m_defaultPreset != nullptr)
    return;
  for (const auto& preset : m_factoryList.items)
    if (std::strcmp(preset->GetName(), "Default") == 0)
      m_defaultPreset = preset.get();
}

void CPresetsManager::RescanUserPresets()
{
  {
    // Clearing destroys the preset objects that m_defaultPreset may point to, so one lock covers
    // everything until the default is chosen again.
    Core::CScopedLock lock(m_presetLock);
    m_userList.items.clear();
    m_userFolder.Clear();
    m_bankStarts.clear();
    ScanPresetFolder(m_paths.GetUserPresetsFolder(), m_userFolder, m_userList, m_factoryList.GetCount(), &m_bankStarts);
    ChooseDefaultPresetLocked();
  }
  // The rebuilt list may have shifted the current preset's index, so it is looked up again by
  // path, once the lock is released.
  SyncCurrentPresetIndex();
}

// Called with m_presetLock held, since it walks both lists. Returns the overall index, or -1 when
// the path lies under neither root or the scan did not list it.
int CPresetsManager::FindPresetIndex(const char* path)
{
  // Compared normalised: a path saved as "a//b/./c.preset" still finds the
  // preset the scan listed as "a/b/c.preset".
  const Core::CCharString wanted = Normalized(path);
  const auto find = [&wanted](const CPresetList& list) {
    for (const auto& preset : list.items)
      if (Normalized(preset->GetPath()) == wanted)
        return preset->GetIndex();
    return -1;
  };
  const Core::CCharString factoryRoot = Normalized(m_paths.GetFactoryPresetsFolder());
  const Core::CCharString userRoot = Normalized(m_paths.GetUserPresetsFolder());
  // The character after the root must be a slash, so "/p/User2/a" does not count as lying inside
  // "/p/User".
  const auto inside = [&wanted](const Core::CCharString& root) {
    const int length = root.GetLength();
    return length > 0 && wanted.GetLength() > length &&
           std::strncmp(wanted.GetString(), root.GetString(), static_cast<size_t>(length)) == 0 &&
           wanted.GetString()[length] == '/';
  };
  if (inside(factoryRoot))
    return find(m_factoryList);
  if (inside(userRoot))
    return find(m_userList);
  return -1;
}

// Without a current path, or with one that is not listed, the selection becomes -1. The lock is
// dropped before SelectPresetIndex, which takes it itself.
void CPresetsManager::SyncCurrentPresetIndex()
{
  int index = -1;
  {
    Core::CScopedLock lock(m_presetLock);
    if (!m_currentPath.IsEmpty())
      index = FindPresetIndex(m_currentPath.GetString());
  }
  SelectPresetIndex(index);
}

// Changes only the selection (name, bank, position, index) and notifies; no file is loaded. An
// index past both lists keeps the previous name and gives bank 0 with position -1.
void CPresetsManager::SelectPresetIndex(int index)
{
  {
    Core::CScopedLock lock(m_presetLock);
    const int factoryCount = m_factoryList.GetCount();
    const int userCount = m_userList.GetCount();
    int bank = 0;
    int indexInBank = -1;
    if (index < 0)
    {
      // A preset outside the lists is named after its file; without a path the earlier name stays.
      bank = -1;
      if (!m_currentPath.IsEmpty())
      {
        char* name = System::GetFileNameWithoutExtension(m_currentPath);
        m_currentName = name;
        delete[] name;
      }
    }
    else if (index < factoryCount)
    {
      m_currentName = m_factoryList.items[static_cast<size_t>(index)]->GetName();
      indexInBank = index;
    }
    else if (index - factoryCount < userCount)
    {
      m_currentName = m_userList.items[static_cast<size_t>(index - factoryCount)]->GetName();
      // The number of starts not above the index is the bank number, as bank 0 is the factory
      // list. With starts 10, 13, 15 and index 14, two starts qualify: bank 2, position 14 - 13 =
      // 1. When empty folders share a start, the last bank there is found, the one that holds the
      // preset.
      bank = static_cast<int>(std::upper_bound(m_bankStarts.begin(), m_bankStarts.end(), index) - m_bankStarts.begin());
      if (bank > 0)
        indexInBank = index - m_bankStarts[static_cast<size_t>(bank - 1)];
      else
        bank = 0;
    }
    m_currentBank = bank;
    m_indexInBank = indexInBank;
    m_currentIndex = index;
  }
  m_presetChangedEvent.Notify();
}

// Wraps an index outside the list: with 16 presets, 16 or more loads preset 0 and a negative index
// loads preset 15. With no presets at all it only selects index 0 and reports success.
bool CPresetsManager::LoadPresetByIndex(int index)
{
  int target = 0;
  Core::CCharString path;
  int ownIndex = -1;
  {
    Core::CScopedLock lock(m_presetLock);
    const int factoryCount = m_factoryList.GetCount();
    const int total = factoryCount + m_userList.GetCount();
    target = index >= total ? 0 : index < 0 ? std::max(total - 1, 0) : index;
    // With no presets at all there is nothing to take a path from.
    if (target < total)
    {
      const CXMLPresetFile& preset = target < factoryCount
                                         ? *m_factoryList.items[static_cast<size_t>(target)]
                                         : *m_userList.items[static_cast<size_t>(target - factoryCount)];
      // Copied because a rescan may destroy the preset object once the lock is released.
      path = preset.GetPath();
      ownIndex = preset.GetIndex();
    }
  }
  if (ownIndex < 0 || path.IsEmpty())
  {
    SelectPresetIndex(target);
    return true;
  }
  return LoadPresetFile(path.GetString(), nullptr, ownIndex);
}

// A negative index means the caller does not know it, and it is looked up from the path. The file
// is parsed and its root element checked before anything is selected, so an unreadable file leaves
// the current preset as it was.
bool CPresetsManager::LoadPresetFile(const char* path, const char* context, int index)
{
  KORVA_ASSERT_NOT_REALTIME("CPresetsManager: loading a preset");
  if (path == nullptr)
    return false;
  SPresetDocument preset(context);
  std::string problem;
  if (!preset.document.LoadFromFile(path, kMaxPresetFileBytes))
    problem = preset.document.GetLoadError();
  else if (const std::string_view root = preset.document.GetRootName(); root != kPresetRootName)
    problem = "the document is not a preset (its root element is <" + std::string(root) + ">)";
  {
    Core::CScopedLock lock(m_presetLock);
    // Also clears the previous error when the file was read, since the problem is then empty.
    m_lastLoadError = problem.c_str();
  }
  if (!problem.empty())
    return false;
  {
    Core::CScopedLock lock(m_presetLock);
    // Must be set before the selection below, which looks up the index and may take the name from
    // this path.
    m_currentPath = path;
    if (context != nullptr && std::strcmp(context, kInitContext) == 0)
      m_initPath = path;
  }
  if (index < 0)
    SyncCurrentPresetIndex();
  else
    SelectPresetIndex(index);
  const bool result = m_owner.ReadPresetState(preset.document);
  // Selecting has already notified once; this second notification comes after the owner has been
  // given the new state.
  m_presetChangedEvent.Notify();
  return result;
}

Core::CCharString CPresetsManager::GetLastLoadError() const
{
  Core::CScopedLock lock(m_presetLock);
  return m_lastLoadError;
}

Core::CCharString CPresetsManager::GetLastSaveError() const
{
  Core::CScopedLock lock(m_presetLock);
  return m_lastSaveError;
}

// A context given by the caller is kept. With none, saving over the default preset or over the
// path last loaded as the initial state uses kInitContext, so that the file keeps its role.
bool CPresetsManager::SavePreset(const char* path, const char* context)
{
  KORVA_ASSERT_NOT_REALTIME("CPresetsManager::SavePreset");
  if (path == nullptr)
    return false;
  const Core::CCharString normalized = Normalized(path);
  char* defaultPath = GetDefaultPresetPath();
  if (context == nullptr && defaultPath[0] != '\0' && normalized == Normalized(defaultPath))
    context = kInitContext;
  delete[] defaultPath;
  // The state is written naming the new preset (a state may hold its
  // preset's name); a save that fails names the one before again, since
  // the new file does not hold this state.
  Core::CCharString previousName;
  Core::CCharString previousPath;
  {
    Core::CScopedLock lock(m_presetLock);
    previousName = m_currentName;
    previousPath = m_currentPath;
    char* name = System::GetFileNameWithoutExtension(normalized);
    m_currentName = name;
    delete[] name;
    m_currentPath = path;
    if (context == nullptr && !m_initPath.IsEmpty() && normalized == Normalized(m_initPath.GetString()))
      context = kInitContext;
  }

  // Built only now because the constructor tags the document with the context settled above.
  SPresetDocument preset(context);
  // When presets do not store state, this step counts as written and the document is saved without
  // it. If the owner fails, SaveToFile is not reached and the file on disk is untouched.
  const bool written = !m_storeStateInPresets.load() || m_owner.WritePresetState(preset.document);
  std::string problem = written ? std::string() : "the plug-in's state could not be written";
  const bool result = written && preset.document.SaveToFile(path, &problem);
  {
    Core::CScopedLock lock(m_presetLock);
    m_lastSaveError = result ? "" : problem.c_str();
    if (!result)
    {
      m_currentName = previousName;
      m_currentPath = previousPath;
    }
  }
  // Lists a newly saved file, and in either outcome brings the selected index in line with the
  // current path, including one just put back.
  RescanUserPresets();
  m_presetChangedEvent.Notify();
  return result;
}

bool CPresetsManager::LoadPreset(const char* path, const char* context)
{
  return LoadPresetFile(path, context, -1);
}

// Returns a new array that the caller must release with delete[]. Without a user folder it is an
// empty string rather than null, which callers test by its first character.
char* CPresetsManager::GetDefaultPresetPath() const
{
  const char* folder = m_paths.GetUserPresetsFolder();
  if (folder[0] == '\0')
    return Core::CCharString().Duplicate();
  return JoinPath(folder, kDefaultPresetFileName).Duplicate();
}

bool CPresetsManager::SaveDefaultPreset()
{
  char* path = GetDefaultPresetPath();
  const bool saved = path[0] != '\0' && SavePreset(path, kInitContext);
  // Only the missing folder is reported here; SavePreset records its own failures.
  if (path[0] == '\0')
  {
    Core::CScopedLock lock(m_presetLock);
    m_lastSaveError = "there is no user presets folder";
  }
  delete[] path;
  return saved;
}

bool CPresetsManager::LoadDefaultPreset()
{
  // The path and index are copied under the lock: a rescan on another
  // thread may replace the preset objects meanwhile.
  Core::CCharString path;
  int index = -1;
  {
    Core::CScopedLock lock(m_presetLock);
    if (m_defaultPreset != nullptr)
    {
      path = m_defaultPreset->GetPath();
      index = m_defaultPreset->GetIndex();
    }
  }
  // An empty path means that neither list holds a default preset; the owner then resets its inputs
  // instead.
  if (!path.IsEmpty())
    (void)LoadPresetFile(path.GetString(), kInitContext, index);
  else
    m_owner.ResetInputsToDefaults();
  return true;
}

void CPresetsManager::DeleteDefaultPreset()
{
  KORVA_ASSERT_NOT_REALTIME("CPresetsManager::DeleteDefaultPreset");
  char* path = GetDefaultPresetPath();
  if (path[0] != '\0')
    (void)System::RemoveFile(path);
  delete[] path;
  // The rescan drops the removed file and chooses the default again, which may now be a factory
  // preset.
  RescanUserPresets();
}

// Moves the selection to this path without loading the file or touching the owner's state.
void CPresetsManager::SetCurrentPresetPath(const char* path)
{
  {
    Core::CScopedLock lock(m_presetLock);
    m_currentPath = path;
  }
  SyncCurrentPresetIndex();
}

// Hands out a copy made under the lock, to be released with delete[]; the two path getters below
// do the same.
char* CPresetsManager::GetCurrentPresetName()
{
  Core::CScopedLock lock(m_presetLock);
  return m_currentName.Duplicate();
}

char* CPresetsManager::GetCurrentPresetPath()
{
  Core::CScopedLock lock(m_presetLock);
  return m_currentPath.Duplicate();
}

char* CPresetsManager::GetInitPresetPath()
{
  Core::CScopedLock lock(m_presetLock);
  return m_initPath.Duplicate();
}

int CPresetsManager::GetCurrentPresetIndex()
{
  Core::CScopedLock lock(m_presetLock);
  return m_currentIndex;
}

int CPresetsManager::GetCurrentBank()
{
  Core::CScopedLock lock(m_presetLock);
  return m_currentBank;
}

int CPresetsManager::GetIndexInBank()
{
  Core::CScopedLock lock(m_presetLock);
  return m_indexInBank;
}

namespace {
// current + step within int: a step counter summed from many requests may
// come close to the int limits. Clamping keeps the sign, and with it the
// wrap of LoadPresetByIndex (past the end: first preset; negative: last).
int ClampedSum(int current, int step)
{
  // Widened before adding, so the addition itself cannot overflow int.
  const long long sum = static_cast<long long>(current) + step;
  return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// value modulo count, made non-negative; count > 0.
long long Wrapped(long long value, long long count)
{
  // The remainder of a negative value is negative or zero in C++, hence the second step: for -1
  // and count 5, -1 + 5 = 4; for 7 it is 2.
  return ((value % count) + count) % count;
}
} // namespace

// Returns 0 for a factory preset, 1 and up for user banks and -1 for an index outside the lists. A
// listed user index gives at least 1, because the first bank starts at the factory count. The
// caller holds m_presetLock.
int CPresetsManager::BankOfLocked(int index) const
{
  const int factoryCount = m_factoryList.GetCount();
  if (index < 0 || index >= factoryCount + m_userList.GetCount())
    return -1;
  if (index < factoryCount)
    return 0;
  return static_cast<int>(std::upper_bound(m_bankStarts.begin(), m_bankStarts.end(), index) - m_bankStarts.begin());
}

std::string CPresetsManager::NameOfIndex(int index) const
{
  Core::CScopedLock lock(m_presetLock);
  const int factoryCount = m_factoryList.GetCount();
  if (index < 0 || index >= factoryCount + m_userList.GetCount())
    return {};
  const CXMLPresetFile& preset = index < factoryCount ? *m_factoryList.items[static_cast<size_t>(index)]
                                                      : *m_userList.items[static_cast<size_t>(index - factoryCount)];
  return preset.GetName();
}

// Normally the plain sum, left for LoadPresetByIndex to wrap. When the owner cycles within a bank,
// the target wraps inside that bank's range: for a bank of 13 and 14, one step on from 14 gives 13
// + (2 mod 2) = 13. False means the range is empty and there is nowhere to step.
bool CPresetsManager::StepTarget(int current, int step, int& target)
{
  target = ClampedSum(current, step);
  if (current >= 0 && m_owner.CyclesPresetsInBank())
  {
    Core::CScopedLock lock(m_presetLock);
    const int factoryCount = m_factoryList.GetCount();
    const int total = factoryCount + m_userList.GetCount();
    const int bank = BankOfLocked(current);
    const auto banks = static_cast<int>(m_bankStarts.size());
    int first = 0;
    int end = total;
    if (bank == 0)
      end = factoryCount;
    else if (bank > 0)
    {
      first = m_bankStarts[static_cast<size_t>(bank - 1)];
      end = bank < banks ? m_bankStarts[static_cast<size_t>(bank)] : total;
    }
    if (end <= first)
      return false;
    target = first + static_cast<int>(Wrapped(static_cast<long long>(current) + step - first, end - first));
  }
  return true;
}

void CPresetsManager::StepPreset(int current, int step)
{
  int total = 0;
  {
    Core::CScopedLock lock(m_presetLock);
    total = m_factoryList.GetCount() + m_userList.GetCount();
  }
  // Past a failure, around the list or the bank once at most: back at the
  // current preset, or at one tried before, the step ends.
  std::vector<bool> tried(static_cast<size_t>(std::max(total, 0)), false);
  int from = current;
  int by = step;
  for (bool first = true;; first = false)
  {
    int target = 0;
    if (!StepTarget(from, by, target))
      return;
    // As LoadPresetByIndex wraps it.
    const int wrapped = target >= total ? 0 : target < 0 ? total - 1 : target;
    // Not checked on the first pass, so a step that lands on the current preset, as in a bank of
    // one, loads it again.
    if (!first && (wrapped == current || tried[static_cast<size_t>(wrapped)]))
      return;
    // With an empty list the loop must end here, as the tried flags below have no elements.
    if (LoadPresetByIndex(target) || total == 0)
      return;
    tried[static_cast<size_t>(wrapped)] = true;
    // Continues from the preset that failed, one at a time in the same direction: a step of 5 from
    // 2 tries 7, then 8. The selected index would not do, since an unreadable file leaves it
    // unchanged and the same target would come up again.
    from = wrapped;
    by = step > 0 ? 1 : -1;
    std::string message = "Preset \"" + NameOfIndex(from) + "\" passed over: it could not be loaded";
    // Empty when the file itself was read but the owner did not accept its state, so the message
    // then carries no reason.
    if (const Core::CCharString problem = GetLastLoadError(); !problem.IsEmpty())
      message += std::string(" (") + problem.GetString() + ")";
    System::AddThreadLogMessage(Core::IMessageLog::kError, message.c_str());
  }
}

// Goes to the first preset of another bank, counting the factory list as bank 0 of banks + 1. With
// starts 10, 13, 15 and current 14 (bank 2), +1 loads 15, -1 loads 10, and +2 wraps to bank 0 and
// loads 0. If no other start is found, the current index is loaded again.
void CPresetsManager::StepBank(int current, int step)
{
  int target = 0;
  {
    Core::CScopedLock lock(m_presetLock);
    const auto banks = static_cast<int>(m_bankStarts.size());
    const auto bank = static_cast<int>(Wrapped(static_cast<long long>(BankOfLocked(current)) + step, banks + 1));
    if (bank > 0)
    {
      // Banks that start at current hold nothing before it: go on in the
      // step's direction to the first start that moves somewhere.
      target = current;
      const int direction = step > 0 ? 1 : -1;
      for (int start = bank - 1; start >= 0 && start < banks; start += direction)
        if (m_bankStarts[static_cast<size_t>(start)] != current)
        {
          target = m_bankStarts[static_cast<size_t>(start)];
          break;
        }
    }
  }
  (void)LoadPresetByIndex(target);
}

// When the current preset is not listed (-1), the sum is -2, which wraps to the last preset; the
// next one from there is preset 0.
void CPresetsManager::LoadPreviousPreset()
{
  StepPreset(GetCurrentPresetIndex(), -1);
}

void CPresetsManager::LoadNextPreset()
{
  StepPreset(GetCurrentPresetIndex(), +1);
}

// Only rule 2 is resolved here; others come back unchanged. It becomes 1 when the last factory
// preset named "Default" has a path, relative to the factory folder, that begins with "Factory",
// and 0 otherwise, also when there is no such preset.
int CPresetsManager::ResolvePresetPathRule(int rule)
{
  if (rule != 2)
    return rule;
  Core::CScopedLock lock(m_presetLock);
  const CXMLPresetFile* lastDefault = nullptr;
  for (const auto& preset : m_factoryList.items)
    if (std::strcmp(preset->GetName(), "Default") == 0)
      lastDefault = preset.get();
  if (lastDefault == nullptr)
    return 0;
  Core::CCharString relative = Normalized(lastDefault->GetPath());
  if (!System::MakeRelativePath(relative, Normalized(m_paths.GetFactoryPresetsFolder()).GetString()))
    return 0;
  // Compares just the 7 letters of "Factory", so a longer folder name with that beginning matches
  // too.
  return std::strncmp(relative.GetString(), "Factory", 7) == 0 ? 1 : 0;
}

// The factory bank is counted even when it holds no presets.
int CPresetsManager::GetBankCount()
{
  Core::CScopedLock lock(m_presetLock);
  return 1 + static_cast<int>(m_bankStarts.size());
}

// Gives overall indices with end excluded; an empty bank has first equal to end. The last user
// bank runs to the end of the list: with starts 10, 13, 15 and 16 presets, bank 3 is 15 to 16. For
// an unknown bank it returns false and leaves both outputs untouched.
bool CPresetsManager::GetBankRange(int bank, int& first, int& end)
{
  Core::CScopedLock lock(m_presetLock);
  const int factoryCount = m_factoryList.GetCount();
  const int banks = static_cast<int>(m_bankStarts.size());
  if (bank == 0)
  {
    first = 0;
    end = factoryCount;
    return true;
  }
  if (bank < 1 || bank > banks)
    return false;
  first = m_bankStarts[static_cast<size_t>(bank - 1)];
  end = bank < banks ? m_bankStarts[static_cast<size_t>(bank)] : factoryCount + m_userList.GetCount();
  return true;
}

} // namespace Korva::Audio::Plugin

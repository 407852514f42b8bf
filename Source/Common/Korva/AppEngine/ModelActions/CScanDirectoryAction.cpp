/*
 * Walks one or more folders, collects the entries that pass a filter and writes them as items into
 * model collections. Execute prepares the filter and runs RunScan, directly or on a worker;
 * WalkFolder fills the found lists, OnScanFinished takes over on the model's thread, and
 * FlushResults publishes through Publish and FillItem, in one go or tick by tick. m_running stays
 * true from Execute to the last flush, and clearing it is how a run is ended early. Connect has to
 * come before Execute, and the worker must be joined before the lists are cleared or refilled.
 */
#include "Korva/AppEngine/ModelActions/CScanDirectoryAction.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/DataModel/ICollection.h"
#include "Korva/System/Invokers/CCancellableThreadInvoker.h"
#include "Korva/System/Threads/CCommandThread.h"
#include "Korva/System/Files/CSortedDirectoryWalker.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Invokers/ITimerProvider.h"
#include "Korva/System/Files/PathUtilities.h"

#include <algorithm>
#include <cstdlib>

namespace Korva::AppEngine::ModelActions {
namespace {
std::string Normalized(const std::string& path)
{
  Core::CCharString text(path.c_str());
  System::NormalizePath(text);
  return text.GetString();
}

std::string Join(const std::string& folder, const std::string& name)
{
  // An empty folder gives the bare name, so a top-level entry gets the relative path "a.txt" and
  // not "/a.txt".
  return folder.empty() ? name : folder + "/" + name;
}

// base + "/" + relative folder + "/" + name, for a normalised base and
// parts without '/' at their ends, into path: normalised as built.
void AbsolutePath(const std::string& base, const std::string& relativeFolder, const std::string& name,
                  std::string& path)
{
  // With base "/", no relative folder and "a.txt" this gives "/a.txt"; with "/data", "sub" and
  // "a.txt" it gives "/data/sub/a.txt". Skipping empty parts and testing the last character keep
  // doubled slashes out. The caller's buffer is reused, which saves an allocation per item.
  path = base;
  for (const std::string* part : {&relativeFolder, &name})
  {
    if (part->empty())
      continue;
    if (path.empty() || path.back() != '/')
      path += '/';
    path += *part;
  }
}

// Join(folder, name), into joined.
void JoinInto(const std::string& folder, const std::string& name, std::string& joined)
{
  joined = folder;
  if (!joined.empty())
    joined += '/';
  joined += name;
}

// The item member of that name as a writable string, or null.
DataModel::ICaptureString* StringMember(DataModel::ICollectionItem& item, const char* name)
{
  Runtime::IDynamicObject* object = item.GetObject(name);
  if (object == nullptr)
    return nullptr;
  return static_cast<DataModel::ICaptureString*>(
      object->GetInterface(Runtime::TInterfaceTraits<DataModel::ICaptureString>::GetInterfaceId()));
}

constexpr const char* kFileMembers[] = {"name", "relative_path", "absolute_path", "path", "folder_path"};

// Items are filled this many at a time: their member strings are looked up
// and their memory asked for first, so that the cache misses of the batch
// overlap instead of coming one after the other (a collection of thousands
// of items lies far beyond the cache). Writing looks each member up again:
// a listener of a member may change the collection between two writes, so
// nothing found ahead is kept.
constexpr int kPrefetchBatch = 16;

void PrefetchMembers(DataModel::ICollection& collection, int first, int end)
{
  for (int index = first; index < end; ++index)
  {
    DataModel::ICollectionItem* item = collection.GetItem(index);
    if (item == nullptr)
      continue;
    for (const char* name : kFileMembers)
      if (const DataModel::ICaptureString* string = StringMember(*item, name))
      {
        // A capture string's fields span a few lines; prefetching never faults.
        const char* bytes = reinterpret_cast<const char*>(string);
        // Four steps of 64 bytes cover 256 bytes from the string's start. The second argument, 1,
        // asks for the lines in a state ready for writing, as SetMember is about to write them.
        for (int offset = 0; offset < 256; offset += 64)
          __builtin_prefetch(bytes + offset, 1);
      }
  }
}

void SetMember(DataModel::ICollectionItem& item, const char* name, const std::string& value)
{
  // A member that the item lacks is skipped, so a collection may declare just the members it
  // needs. The value is set between BeginCapture and EndCapture; keep the three calls together.
  if (DataModel::ICaptureString* string = StringMember(item, name))
  {
    string->BeginCapture();
    string->SetValue(value.c_str());
    string->EndCapture();
  }
}
} // namespace

CScanDirectoryAction::CScanDirectoryAction(SSettings settings) : m_settings(std::move(settings))
{
  m_settings.wildcards = Normalized(m_settings.wildcards);
  // The filter keeps a pointer to m_running, so clearing that flag also ends a long wildcard or
  // content search, not just the directory loop.
  m_filter.SetStopFlag(&m_running);
}

CScanDirectoryAction::~CScanDirectoryAction()
{
  // The flag goes first, otherwise Join would wait for the whole walk. The join has to happen
  // here, before the members that the worker uses are destroyed.
  m_running = false;
  if (m_worker)
    m_worker->Join();
}

Core::IEventProvider* CScanDirectoryAction::GetFinishedEvent()
{
  // Without a thread and without chunks, Execute has published everything by the time it returns,
  // so there is no event to wait for.
  return IsAsynchronous() ? &m_finished : nullptr;
}

bool CScanDirectoryAction::Connect(IAppModelConnect& model)
{
  Core::IMessageLog* log = GetMessageLog();
  m_modelInvoker = model.GetThreadInvoker();
  if (m_settings.threaded)
    m_invoker = std::make_unique<System::CCancellableThreadInvoker>(m_modelInvoker);
  m_timers = model.GetTimerProvider();
  // The last argument is a typed null whose value is never used: it just tells the lambda which
  // interface to ask for. An empty id means the binding is not wanted and gives null without a
  // lookup.
  auto lookUp = [&](const Core::CCharString& id, const char* kind, auto* type) {
    using I = std::remove_pointer_t<decltype(type)>;
    return id.IsEmpty() ? nullptr : GetTypedObject<I>(model, id.GetString(), log, kind);
  };
  m_wildcardsString = lookUp(m_settings.wildcardsStringId, ObjectKinds::kString,
                             static_cast<DataModel::IConstCaptureString*>(nullptr));
  m_directoryString = lookUp(m_settings.directoryStringId, ObjectKinds::kString,
                             static_cast<DataModel::IConstCaptureString*>(nullptr));
  m_cancelEvent = lookUp(m_settings.cancelEventId, ObjectKinds::kEvent, static_cast<Core::IEventProvider*>(nullptr));
  // Paired with RemoveListener in Disconnect, which needs m_cancelEvent still set.
  if (m_cancelEvent != nullptr)
    m_cancelEvent->AddListener(m_cancel);
  m_searchInFilesParam = lookUp(m_settings.searchInFilesParamId, ObjectKinds::kParam,
                                static_cast<DataModel::IConstCaptureParam*>(nullptr));
  m_files = lookUp(m_settings.filesCollectionId, ObjectKinds::kCollection,
                   static_cast<DataModel::ICollection*>(nullptr));
  m_folders = lookUp(m_settings.dirsCollectionId, ObjectKinds::kCollection,
                     static_cast<DataModel::ICollection*>(nullptr));
  // In the pre-processing pass these requests put the item members into the
  // model's exposure, so that they exist in the real pass.
  if (m_files == nullptr && !m_settings.filesCollectionId.IsEmpty())
    for (const char* member : {"[].name", "[].path", "[].relative_path", "[].absolute_path", "[].folder_path"})
      model.GetObject((std::string(m_settings.filesCollectionId.GetString()) + member).c_str());
  if (m_folders == nullptr && !m_settings.dirsCollectionId.IsEmpty())
    for (const char* member : {"[].name", "[].path", "[].relative_path", "[].absolute_path"})
      model.GetObject((std::string(m_settings.dirsCollectionId.GetString()) + member).c_str());
  return m_files != nullptr;
}

void CScanDirectoryAction::StopWorker()
{
  // The order matters: the cleared flag makes the walk end soon, and the join guarantees that the
  // worker posts nothing more. Only then can the invoker be replaced, since until the join the
  // worker may still be calling InvokeAsync on the old one.
  m_running = false;
  if (m_worker)
    m_worker->Join();
  m_worker.reset();
  // Made anew: the old one cancels what it still holds without running it.
  if (m_invoker)
    m_invoker = std::make_unique<System::CCancellableThreadInvoker>(m_modelInvoker);
}

void CScanDirectoryAction::Disconnect()
{
  // The worker ends before anything it uses is released. The timer and the cancel listener are
  // withdrawn while m_timers and m_cancelEvent are still set, because both removals are skipped
  // once those pointers are null.
  StopWorker();
  m_invoker.reset();
  RemoveFlushTimer();
  if (m_cancelEvent != nullptr)
    m_cancelEvent->RemoveListener(&m_cancel);
  ClearResults();
  m_directoryString = nullptr;
  m_wildcardsString = nullptr;
  m_searchInFilesParam = nullptr;
  m_cancelEvent = nullptr;
  m_files = nullptr;
  m_folders = nullptr;
  m_timers = nullptr;
  m_modelInvoker = nullptr;
}

void CScanDirectoryAction::Execute()
{
  // 1-3. This run's filters.
  if (m_wildcardsString != nullptr)
    m_settings.wildcards = Normalized(m_wildcardsString->GetValue());
  if (m_searchInFilesParam != nullptr)
    m_settings.searchInFiles = m_searchInFilesParam->GetValue() != 0;
  // 4. Nothing to fill.
  if (m_files == nullptr && m_folders == nullptr)
    return;
  // 5. A run still walking or publishing ends first, with its event.
  const bool wasRunning = m_running.load();
  StopWorker();
  RemoveFlushTimer();
  ClearResults();
  if (wasRunning && IsAsynchronous())
    NotifyFinished();
  // 6. The filters are set before the worker starts and only read by it.
  m_filter.SetFileTypes(m_settings.fileTypes);
  m_filter.SetWildcards(m_settings.wildcards, m_settings.searchInFiles, m_settings.matchAll);
  // Copied here on the model's thread, so that the worker reads a plain string and never the model
  // object.
  m_startFolder = m_directoryString != nullptr ? m_directoryString->GetValue() : "";
  // Must be set before the scan starts: WalkFolder leaves its loop, and RunScan returns without
  // finishing, as soon as the flag is false.
  m_running = true;
  if (!m_settings.threaded)
  {
    RunScan();
    return;
  }
  // The command is a member of this action, so the thread only borrows it.
  m_worker = std::make_unique<System::CCommandThread>(&m_runCommand, System::CCommandThread::ECommand::kBorrowed,
                                                      System::CCommandThread::EStart::kLater);
  // A negative priority inherits the model thread's: the default.
  m_worker->Start(-1.0f);
}

std::string CScanDirectoryAction::ResolveStartFolder() const
{
  // Called from RunScan, hence on the worker in a threaded run; it works from the copy in
  // m_startFolder.
  Core::CCharString folder(m_startFolder.c_str());
  System::NormalizePath(folder);
  m_settings.rootPaths.FindFile(folder, true, -1);
  return folder.GetString();
}

void CScanDirectoryAction::RunScan()
{
  // 1. Both ids naming one collection put folders and files into one list.
  CFoundList* files = m_files != nullptr ? &m_foundFiles : nullptr;
  CFoundList* folders = m_files != nullptr && m_files == m_folders ? &m_foundFiles
                        : m_folders != nullptr                     ? &m_foundFolders
                                                                   : nullptr;
  // 2. The bound folder, or every root.
  if (m_directoryString != nullptr && (!m_startFolder.empty() || m_settings.rootPaths.IsEmpty()))
    m_bases.push_back(ResolveStartFolder());
  else
    for (int index = 0; index < m_settings.rootPaths.GetCount(); ++index)
      m_bases.emplace_back(m_settings.rootPaths.GetPath(index));
  for (uint32_t base = 0; base < m_bases.size(); ++base)
    WalkFolder(base, "", files, folders);
  // 3. A stopped walk posts nothing.
  if (!m_running.load())
    return;
  // The worker must not write model objects, so it hands the publishing over through the invoker;
  // a run without a thread is already on the right one and calls directly.
  if (m_settings.threaded)
    m_invoker->InvokeAsync(&m_scanFinished, false);
  else
    OnScanFinished();
}

void CScanDirectoryAction::WalkFolder(uint32_t base, const std::string& relativeFolder, CFoundList* files,
                                      CFoundList* folders)
{
  const std::string folderPath = Join(m_bases[base], relativeFolder);
  System::CSortedDirectoryWalker walker(folderPath.c_str(), System::CSortedDirectoryWalker::kByBaseName);
  // The index is taken before the push, so it is the new element's position. Entries keep this
  // index and not a pointer, because the recursion appends to m_walkedFolders and may move its
  // elements.
  const auto folder = static_cast<uint32_t>(m_walkedFolders.size());
  m_walkedFolders.push_back({relativeFolder, {}, false});
  for (walker.Start(); !walker.IsDone() && m_running.load(std::memory_order_relaxed); walker.Next())
  {
    std::string name = walker.GetCurrent();
    const bool isFolder = walker.IsFolder() || files == nullptr;
    // Following "." or ".." would walk the same folder again or climb out of the base.
    if (isFolder && (name == "." || name == ".."))
      continue;
    if (!isFolder && !m_filter.PassesFileTypes(name))
      continue;
    if (isFolder)
    {
      const std::string relativePath = Join(relativeFolder, name);
      // The wildcards decide only whether the folder is listed. A folder that misses is still
      // walked below, so "*.txt" finds "docs/a.txt" although "docs" does not match. File types are
      // not applied to folders.
      if (folders != nullptr && (!m_filter.HasWildcards() || m_filter.PassesWildcards(relativePath)))
        folders->push_back({base, folder, name});
      if (m_settings.recursive && walker.IsFolder())
        WalkFolder(base, relativePath, files, folders);
      continue;
    }
    // Names from the listing hold no '/': the paths are normalised as built.
    if (!m_filter.HasWildcards() || m_filter.PassesFile(Join(relativeFolder, name), Join(folderPath, name)))
      files->push_back({base, folder, std::move(name)});
  }
}

void CScanDirectoryAction::OnScanFinished()
{
  // The worker has posted its last step: joining it makes what it wrote
  // ours to read.
  if (m_worker)
    m_worker->Join();
  // The timer is registered before the first flush, so that a flush that already publishes
  // everything can remove it again. Without chunks no timer is needed: the single flush below
  // takes all entries.
  if (m_running.load() && m_settings.chunkSize != 0 && !m_flushTimerOn && m_timers != nullptr)
  {
    m_timers->AddTimer(kFlushPeriodMs, &m_flush);
    m_flushTimerOn = true;
  }
  FlushResults();
}

int CScanDirectoryAction::Publish(DataModel::ICollection& collection, CFoundList& found, int target)
{
  // Sizing comes first so that the items exist when they are filled. It also drops leftovers of an
  // earlier run: a collection of 50 items shrinks to 8 when 8 entries were found.
  collection.SetCount(target);
  int added = 0;
  const int end = std::min(target, static_cast<int>(found.size()));
  int prefetchedEnd = 0;
  for (int index = 0; index < end; ++index)
    if (SFoundEntry& entry = found[static_cast<size_t>(index)]; entry.pending)
    {
      // Each batch starts at the first pending entry not yet covered: if that is index 40, items
      // 40 to 55 are prefetched, and the next batch is due at 56.
      if (index >= prefetchedEnd)
      {
        prefetchedEnd = std::min(index + kPrefetchBatch, end);
        PrefetchMembers(collection, index, prefetchedEnd);
      }
      FillItem(collection, index, entry);
      entry.pending = false;
      ++added;
    }
  return added;
}

void CScanDirectoryAction::FlushResults()
{
  // Stays true when m_running is false, so a cancelled run publishes nothing more and goes
  // straight to the clean-up and the event.
  bool complete = true;
  if (m_running.load())
  {
    // Folders draw on the chunk first and files get the rest. With a chunk of 10, empty
    // collections, 4 folders and 25 files, the first tick adds 4 folders and 6 files, the second
    // brings the files to 16 and the third to 25.
    const int chunk = m_settings.chunkSize;
    int budget = chunk;
    auto targetOf = [&](DataModel::ICollection& collection, const CFoundList& found, int allowance) {
      const int all = static_cast<int>(found.size());
      // The allowance can be negative: Publish also refills items the collection already had, so
      // it may report more than one chunk. Clamping to 0 keeps the files collection from shrinking
      // because of that.
      return chunk == 0 ? all : std::min(collection.GetCount() + std::max(allowance, 0), all);
    };
    auto pending = [](const CFoundList& found) {
      return std::any_of(found.begin(), found.end(), [](const SFoundEntry& entry) { return entry.pending; });
    };
    // When both ids name one collection, the folders are already in m_foundFiles and are published
    // by the files step alone.
    if (m_folders != nullptr && m_folders != m_files)
    {
      budget -= Publish(*m_folders, m_foundFolders, targetOf(*m_folders, m_foundFolders, chunk));
      complete = !pending(m_foundFolders);
    }
    if (m_files != nullptr)
    {
      Publish(*m_files, m_foundFiles, targetOf(*m_files, m_foundFiles, budget));
      complete = complete && !pending(m_foundFiles);
    }
  }
  // Entries are left over: the timer stays on and the next tick continues from the pending marks.
  if (!complete)
    return;
  RemoveFlushTimer();
  // Clears m_running before the event goes out, so a listener sees no run in progress and can
  // start a new one.
  ClearResults();
  if (IsAsynchronous())
    NotifyFinished();
}

void CScanDirectoryAction::FillItem(DataModel::ICollection& collection, int index, const SFoundEntry& entry)
{
  DataModel::ICollectionItem* item = collection.GetItem(index);
  if (item == nullptr)
    return;
  SFolder& folder = m_walkedFolders[entry.folder];
  const std::string& base = m_bases[entry.base];
  // Each text is copied by the member it is set into, so two buffers serve
  // every item.
  if (m_settings.fileExtensions)
    SetMember(*item, "name", entry.name);
  else
  {
    // rfind gives npos for a name without a dot, and assign then copies the whole name: "a.tar.gz"
    // becomes "a.tar" and "Makefile" stays as it is.
    m_text.assign(entry.name, 0, entry.name.rfind('.'));
    SetMember(*item, "name", m_text);
  }
  JoinInto(folder.relative, entry.name, m_text);
  SetMember(*item, "relative_path", m_text);
  // The walked folders are normalised and the names hold no '/'.
  AbsolutePath(base, folder.relative, entry.name, m_absolutePath);
  SetMember(*item, "absolute_path", m_absolutePath);
  // With no roots there is nothing to be relative to, so "path" equals "absolute_path".
  if (m_settings.rootPaths.IsEmpty())
    SetMember(*item, "path", m_absolutePath);
  else
  {
    Core::CCharString path(m_absolutePath.c_str());
    m_settings.rootPaths.MakeRelative(path);
    SetMember(*item, "path", path.GetString());
  }
  // Computed for the first published entry of a folder and kept in m_walkedFolders, so later
  // entries reuse it, also in later chunks.
  if (!folder.folderPathKnown)
  {
    Core::CCharString folderPath(Normalized(base + "/" + folder.relative).c_str());
    m_settings.rootPaths.MakeRelative(folderPath);
    folder.folderPath = folderPath.GetString();
    folder.folderPathKnown = true;
  }
  SetMember(*item, "folder_path", folder.folderPath);
}

void CScanDirectoryAction::OnCancel()
{
  // Without this test a cancel event outside a run would send a finished event that belongs to no
  // run.
  if (!m_running.load())
    return;
  // Withdraws a completion still queued, so OnScanFinished cannot follow the flush below. Items
  // already published stay in the collection.
  StopWorker();
  FlushResults();
}

void CScanDirectoryAction::ClearResults()
{
  // The four containers go together, since found entries hold indices into m_bases and
  // m_walkedFolders. Callers make sure beforehand that no worker is still writing to them.
  m_running = false;
  m_foundFiles.clear();
  m_foundFolders.clear();
  m_bases.clear();
  m_walkedFolders.clear();
}

void CScanDirectoryAction::RemoveFlushTimer()
{
  // The flag makes repeated calls harmless: Execute, Disconnect and FlushResults all call this
  // whether or not a timer is on.
  if (m_flushTimerOn && m_timers != nullptr)
    m_timers->RemoveTimer(&m_flush, false);
  m_flushTimerOn = false;
}

void CScanDirectoryAction::NotifyFinished()
{
  m_finished.Notify();
}

ICustomAction* CScanDirectoryActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  using Containers::IsAttributeTrue;
  CScanDirectoryAction::SSettings settings;
  // GetValue may return null for an absent attribute, from which a std::string must not be built;
  // absent and empty become the same.
  auto text = [&](const char* name) { return std::string(attributes.GetValue(name) ? attributes.GetValue(name) : ""); };
  settings.recursive = IsAttributeTrue(attributes, "recursive");
  settings.threaded = IsAttributeTrue(attributes, "threaded");
  // atoi gives 0 for text that is no number, and negative values are raised to 0: "abc" and "-5"
  // both mean publishing without chunks.
  settings.chunkSize = std::max(0, std::atoi(text("chunk_size").c_str()));
  settings.fileExtensions = IsAttributeTrue(attributes, "file_extensions");
  settings.directoryStringId.SetString(attributes.GetValue("directory_string_id"));
  settings.cancelEventId.SetString(attributes.GetValue("cancel_event_id"));
  Core::CCharString roots(attributes.GetValue("root_path"));
  System::NormalizePath(roots);
  settings.rootPaths.AddPaths(roots.GetString(), ';');
  settings.wildcards = text("wildcards");
  settings.wildcardsStringId.SetString(attributes.GetValue("wildcards_string_id"));
  settings.fileTypes = text("file_types");
  settings.searchInFiles = IsAttributeTrue(attributes, "search_in_files");
  settings.searchInFilesParamId.SetString(attributes.GetValue("search_in_files_param_id"));
  // Only the exact text "all" demands every wildcard; any other value, or none, lets one match
  // suffice.
  settings.matchAll = text("match") == "all";
  settings.filesCollectionId.SetString(attributes.GetValue("files_collection_id"));
  settings.dirsCollectionId.SetString(attributes.GetValue("dirs_collection_id"));
  return new CScanDirectoryAction(std::move(settings));
}
} // namespace Korva::AppEngine::ModelActions

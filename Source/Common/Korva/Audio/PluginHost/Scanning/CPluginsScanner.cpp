#include "Korva/Audio/PluginHost/Scanning/CPluginsScanner.h"

#include "Korva/Audio/PluginHost/Loaders/IPluginLoadProblem.h"
#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"
#include "Korva/Audio/PluginHost/Scanning/ScanRecords.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/System/Threads/CCommandThread.h"
#include "Korva/System/Files/CDirectoryWalker.h"
#include "Korva/System/Locks/CWaitableEvent.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Invokers/IThreadInvoker.h"
#include "Korva/System/Files/LockFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <map>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace Korva::Audio::PluginHost {
namespace {
using Core::IMessageLog;

// One format's pass: its progress message, its list, its record folder and
// the suffix of its records.
struct SPassInfo
{
  EScanFormat kind;
  const char* message;
  const char* listName;
  const char* folderName;
  const char* suffix;
};

constexpr SPassInfo kAudioUnitPass{EScanFormat::kAudioUnit, "Scanning Audio Units", "scanned-au.txt", "Audio Unit",
                                   " [AU]"};
constexpr SPassInfo kVSTPass{EScanFormat::kVST, "Scanning VST plug-ins", ScanCache::kVSTListFile, "VST", " [VST]"};
constexpr SPassInfo kVST3Pass{EScanFormat::kVST3, "Scanning VST3 plug-ins", ScanCache::kVST3ListFile, "VST3",
                              " [VST3]"};

long long MonotonicNanoseconds()
{
  timespec now = {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void SleepMilliseconds(long milliseconds)
{
  timespec remaining = {milliseconds / 1000, (milliseconds % 1000) * 1000000};
  while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
  {}
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
  std::string path(folder);
  if (!path.empty() && path.back() != '/')
    path += '/';
  return path.append(name);
}

std::string ActualPathCase(const std::string& path)
{
  const std::unique_ptr<char[]> actual(System::FindActualPathCase(path.c_str()));
  return actual != nullptr ? std::string(actual.get()) : path;
}

void Message(IMessageLog& log, int type, const std::string& text, unsigned level = 0)
{
  log.AddMessage(type, text.c_str(), level);
}

// The work on one plug-in file: opened, then each of its plug-ins recorded in
// its own turn of the invoker's thread. The scan thread waits for fileDone.
class CPluginFileScanCommand : public Core::ICommand
{
public:
  CPluginFileScanCommand(PlugDataSaver& saver, const IScanPluginFormat& format, std::string suffix, std::string path,
                         IMessageLog& log, System::IThreadInvoker* invoker, const std::atomic<bool>& running)
      : saver(saver), format(format), suffix(std::move(suffix)), path(std::move(path)), log(log), invoker(invoker),
        running(running)
  {}
  void Execute() override;
  // The file opened without a plug-in: the log says so, and why.
  void ReportNoPlugin(const IAudioPluginFactoryIterator& iterator) const;

  PlugDataSaver& saver;
  const IScanPluginFormat& format;
  const std::string suffix;
  const std::string path;
  System::CWaitableEvent fileDone{false};
  IMessageLog& log;
  System::IThreadInvoker* const invoker;
  const std::atomic<bool>& running;
};

// Records the current plug-in of the file, then hands the iterator on to the
// next item command. Whoever ends the walk deletes the iterator and signals
// the file done; so does an item command destroyed without having run (an
// invoker that drops its queue).
class CPluginItemCommand : public Core::ICommand
{
public:
  CPluginItemCommand(CPluginFileScanCommand& owner, std::unique_ptr<IAudioPluginFactoryIterator> iterator)
      : m_owner(owner), m_iterator(std::move(iterator))
  {}
  ~CPluginItemCommand() override
  {
    if (!m_executed && m_iterator != nullptr)
      Finish();
  }
  CPluginItemCommand(const CPluginItemCommand&) = delete;
  CPluginItemCommand& operator=(const CPluginItemCommand&) = delete;

  void Execute() override
  {
    m_executed = true;
    try
    {
      const IAudioPluginPropertyValueFactory* current = m_iterator->IsDone() ? nullptr : m_iterator->GetCurrent();
      if (current != nullptr && m_owner.running.load())
      {
        const char* name = current->GetName();
        Message(m_owner.log, IMessageLog::kInfo, "Adding " + std::string(name != nullptr ? name : "") + m_owner.suffix);
        m_owner.saver.Execute(*current);
        m_iterator->Next();
      }
    }
    catch (...)
    {
      Message(m_owner.log, IMessageLog::kInfo, "Loading Failed: " + m_owner.path);
      Finish();
      return;
    }
    if (m_owner.running.load() && !m_iterator->IsDone())
    {
      auto* next = new CPluginItemCommand(m_owner, std::move(m_iterator));
      if (m_owner.invoker != nullptr)
      {
        m_owner.invoker->InvokeAsync(next, true);
      }
      else
      {
        next->Execute();
        delete next;
      }
      return;
    }
    Finish();
  }

private:
  void Finish()
  {
    m_iterator.reset();
    // The owner may be gone as soon as this returns.
    m_owner.fileDone.Signal();
  }

  CPluginFileScanCommand& m_owner;
  std::unique_ptr<IAudioPluginFactoryIterator> m_iterator;
  bool m_executed = false;
};

void CPluginFileScanCommand::ReportNoPlugin(const IAudioPluginFactoryIterator& iterator) const
{
  // The hosts' openers do not throw for a file that does not load (a library
  // that is no plug-in, a missing dependency, another architecture): they
  // keep why, and the user reads it here or nowhere.
  const auto* load = dynamic_cast<const IPluginLoadProblem*>(&iterator);
  const std::string why =
      load != nullptr && !load->GetLoadProblem().empty() ? load->GetLoadProblem() : "the file offers no plug-in";
  Message(log, IMessageLog::kInfo, "Loading Failed: " + path);
  Message(log, IMessageLog::kError, "Error, " + why);
}

void CPluginFileScanCommand::Execute()
{
  Message(log, IMessageLog::kInfo, "Scanning " + path);
  try
  {
    std::unique_ptr<IAudioPluginFactoryIterator> iterator(format.CreateIterator(path.c_str()));
    if (iterator != nullptr)
      iterator->Start();
    if (iterator == nullptr || !running.load() || iterator->IsDone())
    {
      if (iterator != nullptr && running.load())
        ReportNoPlugin(*iterator);
      iterator.reset();
      fileDone.Signal();
      return;
    }
    CPluginItemCommand first(*this, std::move(iterator));
    first.Execute();
  }
  catch (const std::exception& error)
  {
    Message(log, IMessageLog::kInfo, "Loading Failed: " + path);
    if (*error.what() != '\0')
      Message(log, IMessageLog::kError, std::string("Error, ") + error.what());
    fileDone.Signal();
  }
  catch (...)
  {
    Message(log, IMessageLog::kInfo, "Loading Failed: " + path);
    fileDone.Signal();
  }
}
} // namespace

// One pass over one format: its list, its folder walk, the inspection of the
// new files and the clean-up of its records.
class CPluginsScanner::CPass
{
public:
  CPass(CPluginsScanner& scanner, const SPassInfo& info)
      : m_scanner(scanner), m_info(info), m_format(scanner.m_formats[static_cast<size_t>(info.kind)]),
        m_log(*scanner.m_log), m_running(scanner.m_running),
        m_listPath(JoinPath(scanner.m_outputFolder, info.listName)),
        m_formatFolder(JoinPath(JoinPath(scanner.m_outputFolder, ScanCache::kPluginsFolder), info.folderName)),
        m_inProgressPath(JoinPath(scanner.m_outputFolder, ScanCache::kInProgressFile))
  {}

  void RunAudioUnits();
  void RunFiles(const std::string& folders);

private:
  void FindPluginFiles(const std::string& folder);
  void TakeCandidate(const std::string& path);
  void ScanPlugins();
  void InspectFile(const std::string& path, const std::string& signature, int tries);
  void CleanUp(bool byId, const char* message);

  CPluginsScanner& m_scanner;
  const SPassInfo& m_info;
  const IScanPluginFormat* m_format;
  IMessageLog& m_log;
  std::atomic<bool>& m_running;
  const std::string m_listPath;
  const std::string m_formatFolder;
  const std::string m_inProgressPath;
  CScannedList m_oldList;
  CScannedList m_newFiles;
  // Tries so far of the new files that an earlier process was inspecting
  // when it ended.
  std::map<std::string, int> m_earlierTries;
  SScanInProgress m_inProgress;
  ListFileWriter m_listFile;
  // The folders walked, by device and inode: a link back up the tree is
  // walked once.
  std::set<std::pair<dev_t, ino_t>> m_walked;
  // The plug-in files taken, by device and inode, with the path each was
  // taken by.
  std::map<std::pair<dev_t, ino_t>, std::string> m_pluginFiles;
};

void CPluginsScanner::CPass::RunAudioUnits()
{
  // Units are no files: the system's list names them by id, and each new
  // one is inspected as a plug-in file would be (listed, and named in the
  // in-progress file, before its format opens it), so one that ends the
  // process is retried, then listed as failed.
  if (m_running.load())
  {
    ReadScannedList(m_listPath.c_str(), m_oldList);
    ReadScanInProgress(m_inProgressPath.c_str(), m_inProgress);
  }
  if (m_running.load() && m_listFile.Open(m_listPath.c_str()))
  {
    std::unique_ptr<IAudioPluginFactoryIterator> components(m_format != nullptr ? m_format->CreateIterator(nullptr)
                                                                                : nullptr);
    if (components != nullptr)
      components->Start();
    std::set<std::string> seen;
    for (; components != nullptr && m_running.load() && !components->IsDone(); components->Next())
    {
      const char* id = components->GetCurrent()->GetId();
      if (id != nullptr && *id != '\0' && seen.insert(id).second)
        TakeCandidate(id);
    }
    if (m_running.load())
      ScanPlugins();
    m_listFile.Close();
  }
  m_oldList.Clear();
  CleanUp(true, nullptr);
}

void CPluginsScanner::CPass::RunFiles(const std::string& folders)
{
  if (!System::CreateFolderRecursive(m_formatFolder.c_str()))
  {
    Message(m_log, IMessageLog::kError, "Error, failed to create directory: " + m_formatFolder);
    return;
  }
  if (m_running.load())
  {
    Message(m_log, IMessageLog::kInfo, "Loading " + m_listPath);
    ReadScannedList(m_listPath.c_str(), m_oldList);
    ReadScanInProgress(m_inProgressPath.c_str(), m_inProgress);
    if (!m_listFile.Open(m_listPath.c_str()))
      Message(m_log, IMessageLog::kError, "Error, failed to open file: " + m_listPath);
    for (const std::string& item : System::SplitFolderList(folders, ';'))
    {
      if (!m_running.load())
        break;
      const std::string folder = ActualPathCase(item);
      Message(m_log, IMessageLog::kInfo, "Scanning " + folder);
      FindPluginFiles(folder);
    }
    if (m_running.load())
    {
      ScanPlugins();
    }
    else if (m_listFile.Open(m_listPath.c_str()))
    {
      // Cancelled during the walk: the list is put back as it was.
      for (const auto& [key, entry] : m_oldList.GetEntries())
        m_listFile.Write(key.c_str(), entry.signature.c_str(), entry.failed);
    }
    m_listFile.Close();
  }
  CleanUp(false, "Cleaning up removed plug-ins");
}

void CPluginsScanner::CPass::FindPluginFiles(const std::string& folder)
{
  struct stat status = {};
  if (::stat(folder.c_str(), &status) != 0 || !m_walked.emplace(status.st_dev, status.st_ino).second)
    return;
  const std::string extension = m_format != nullptr ? m_format->GetExtension() : "";
  System::CDirectoryWalker walker(folder.c_str());
  for (walker.Start(); !walker.IsDone() && m_running.load(); walker.Next())
  {
    const char* entry = walker.GetCurrent();
    if (std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0)
      continue;
    const std::string path = JoinPath(folder, entry);
    // Links are followed: plug-in folders often link to the real ones.
    if (::stat(path.c_str(), &status) != 0)
      continue;
    const char* dot = std::strrchr(entry, '.');
    const bool extensionMatches = !extension.empty() && dot != nullptr && extension == dot + 1;
    if (extensionMatches && m_format->IsPluginFile(path.c_str()))
    {
      // A file linked under a second name (folders that link to each
      // other's plug-ins) is one plug-in: taken once, by its first path.
      const auto [first, isNew] = m_pluginFiles.emplace(std::make_pair(status.st_dev, status.st_ino), path);
      if (isNew)
        TakeCandidate(path);
      else
        Message(m_log, IMessageLog::kInfo, "Skipping " + path + " (the same file as " + first->second + ")", 1);
    }
    else if (S_ISDIR(status.st_mode) && !extensionMatches && !System::IsPackage(path.c_str()))
      FindPluginFiles(path);
  }
}

void CPluginsScanner::CPass::TakeCandidate(const std::string& path)
{
  const std::string signature = m_format->GetFileSignature(path.c_str()).GetString();
  const CScannedList::SEntry* listed = m_oldList.Find(path.c_str());
  const bool inProgressEarlier = m_inProgress.key == path && m_inProgress.signature == signature;
  // No try counted: a scan stopped from outside left it named, listed but
  // not recorded; it is inspected as a new file.
  if (inProgressEarlier && m_inProgress.tries <= 0)
  {
    m_newFiles.Add(path.c_str(), signature.c_str());
    Message(m_log, IMessageLog::kInfo, "Found New: " + path);
    return;
  }
  const bool diedOnIt = inProgressEarlier;
  if (diedOnIt && m_inProgress.tries >= kMaxTries)
  {
    m_listFile.Write(path.c_str(), signature.c_str(), true);
    (void)m_scanner.RecordProgress({});
    const std::string why = m_inProgress.reason.empty() ? "crashed" : m_inProgress.reason;
    Message(m_log, IMessageLog::kError,
            "Failed: " + path + " ended the scanner " + std::to_string(m_inProgress.tries) + " times (last time it " +
                why + "); it is skipped until the file changes");
    return;
  }
  if (diedOnIt)
  {
    m_earlierTries[path] = m_inProgress.tries;
    m_newFiles.Add(path.c_str(), signature.c_str());
    Message(m_log, IMessageLog::kWarning,
            "Retrying " + path + " (try " + std::to_string(m_inProgress.tries + 1) + " of " +
                std::to_string(kMaxTries) + ")");
    return;
  }
  if (listed != nullptr && listed->failed && listed->signature == signature)
  {
    m_listFile.Write(path.c_str(), signature.c_str(), true);
    Message(m_log, IMessageLog::kInfo, "Skipping " + path + " (failed before)", 1);
    return;
  }
  if (listed != nullptr && !listed->failed && m_oldList.Contains(path.c_str(), signature.c_str()))
  {
    m_listFile.Write(path.c_str(), signature.c_str());
    Message(m_log, IMessageLog::kInfo, "Skipping " + path + " (unchanged)", 1);
    return;
  }
  m_newFiles.Add(path.c_str(), signature.c_str());
  Message(m_log, IMessageLog::kInfo, "Found New: " + path);
}

void CPluginsScanner::CPass::ScanPlugins()
{
  if (m_newFiles.IsEmpty() || !m_running.load() || m_format == nullptr)
    return;
  PlugDataSaver saver(m_formatFolder.c_str(), &m_log);
  saver.SetSuffix(m_info.suffix);
  System::IThreadInvoker* invoker = m_scanner.m_invoker;
  for (const auto& [path, entry] : m_newFiles.GetEntries())
  {
    if (!m_running.load())
      break;
    const auto earlier = m_earlierTries.find(path);
    const int tries = (earlier != m_earlierTries.end() ? earlier->second : 0) + 1;
    // Listed, and named as the file in progress, before it is opened; not
    // once the process is ending (see NoteProcessEndingWithoutFault).
    const std::string& signature = entry.signature;
    if (!m_scanner.BeginFile(path, signature, tries,
                             [this, &file = path, &signature] { m_listFile.Write(file.c_str(), signature.c_str()); }))
      break;
    CPluginFileScanCommand command(saver, *m_format, m_info.suffix, path, m_log, invoker, m_running);
    const bool accepted = invoker == nullptr || invoker->InvokeAndWait(command, false);
    if (invoker == nullptr)
      command.Execute();
    if (accepted)
      command.fileDone.Wait(-1);
    // A cancel during the file may have left some of its plug-ins
    // unrecorded while the list has it already: it stays named, its try
    // taken back, so the next scan opens it again as a new file instead of
    // skipping it as unchanged.
    const bool cancelledDuringIt = !m_running.load();
    if (!m_scanner.RecordProgress(cancelledDuringIt ? SScanInProgress{path, entry.signature, tries - 1, ""}
                                                    : SScanInProgress{}) ||
        !accepted || cancelledDuringIt)
      break;
  }
}

void CPluginsScanner::CPass::CleanUp(bool byId, const char* message)
{
  CScannedList listed;
  if (!m_running.load() || !ReadScannedList(m_listPath.c_str(), listed) || !m_running.load())
    return;
  if (message != nullptr)
    Message(m_log, IMessageLog::kInfo, message + std::string(m_info.suffix));
  const PlugDataLoader loader;
  RemoveUnlistedRecords(loader, m_formatFolder.c_str(), listed, byId, m_log, m_running);
}

CPluginsScanner::CPluginsScanner()
{
  for (const EScanFormat kind : {EScanFormat::kAudioUnit, EScanFormat::kVST, EScanFormat::kVST3})
    m_formats[static_cast<size_t>(kind)] = GetScanPluginFormat(kind);
}

CPluginsScanner::~CPluginsScanner()
{
  Cancel();
  Join();
}

void CPluginsScanner::SetOutputFolder(const char* folder)
{
  m_outputFolder = folder != nullptr ? folder : "";
}

void CPluginsScanner::SetFormat(EScanFormat kind, const IScanPluginFormat* format)
{
  m_formats[static_cast<size_t>(kind)] = format;
}

void CPluginsScanner::SetPluginTimeLimit(double seconds, Core::ICommand* onTimeOut)
{
  m_timeLimitSeconds = seconds;
  m_onTimeOut = onTimeOut;
}

bool CPluginsScanner::Start(Core::IMessageLog& log, System::IThreadInvoker* invoker, Core::ICommand* done)
{
  if (m_thread != nullptr)
    return false;
  m_serializedLog.SetTarget(&log);
  m_log = &m_serializedLog;
  m_invoker = invoker;
  m_doneCommand = done;
  m_result.store(EPluginScanResult::kNotRun);
  m_running.store(true);
  m_thread = std::make_unique<System::CCommandThread>(this, System::CCommandThread::ECommand::kBorrowed,
                                                      System::CCommandThread::EStart::kLater);
  m_thread->Start(-1);
  return true;
}

void CPluginsScanner::Join()
{
  if (m_thread == nullptr)
    return;
  m_thread->Join();
  m_thread.reset();
  m_invoker = nullptr;
  m_log = nullptr;
  m_serializedLog.SetTarget(nullptr);
  m_doneCommand = nullptr;
}

void CPluginsScanner::CSerializedLog::SetTarget(Core::IMessageLog* log)
{
  const Core::CScopedLock guard(m_lock);
  m_target = log;
}

void CPluginsScanner::CSerializedLog::AddMessage(int type, const char* text, unsigned level)
{
  // Names and paths come from the plug-ins and the disk: a line break in one
  // must not start a line of its own in the log file.
  std::string line = text != nullptr ? text : "";
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      c = ' ';
  const Core::CScopedLock guard(m_lock);
  if (m_target != nullptr)
    m_target->AddMessage(type, line.c_str(), level);
}

void CPluginsScanner::Execute()
{
  RunPasses();
  if (m_doneCommand == nullptr)
    return;
  if (m_invoker != nullptr)
    m_invoker->InvokeAsync(m_doneCommand, false);
  else
    m_doneCommand->Execute();
}

void CPluginsScanner::RunPasses()
{
  // Never deleted: a scanner that waits on the file in another process
  // would else lock a file nobody else sees.
  System::CLockFileHandle* lock = System::LockFile(JoinPath(m_outputFolder, ScanCache::kLockFile).c_str(), true);
  if (lock == nullptr)
  {
    m_result.store(EPluginScanResult::kLocked);
    return;
  }
  m_inProgress.Open(JoinPath(m_outputFolder, ScanCache::kInProgressFile).c_str());
  StartWatchdog();
  if (m_running.load())
  {
    Message(*m_log, IMessageLog::kInfo, kAudioUnitPass.message);
    CPass pass(*this, kAudioUnitPass);
    System::CreateFolderRecursive(
        JoinPath(JoinPath(m_outputFolder, ScanCache::kPluginsFolder), kAudioUnitPass.folderName).c_str());
    pass.RunAudioUnits();
  }
  if (m_running.load() && !m_vstPaths.empty())
  {
    Message(*m_log, IMessageLog::kInfo, kVSTPass.message);
    CPass(*this, kVSTPass).RunFiles(m_vstPaths);
  }
  if (m_running.load())
  {
    Message(*m_log, IMessageLog::kInfo, kVST3Pass.message);
    const IScanPluginFormat* vst3 = m_formats[static_cast<size_t>(EScanFormat::kVST3)];
    CPass(*this, kVST3Pass).RunFiles(vst3 != nullptr ? vst3->GetDefaultFolders() : "");
  }
  StopWatchdog();
  const bool done = m_running.load();
  // A finished scan leaves nothing in progress, also when the file an earlier
  // process died on is gone.
  if (done)
    (void)RecordProgress({});
  m_inProgress.Close();
  // A scan in the process that then reads the records (no child) tells the
  // formats here; the launcher of a child tells them in its own process.
  for (const IScanPluginFormat* format : m_formats)
    if (format != nullptr)
      format->OnScanEnded(m_outputFolder.c_str());
  Message(*m_log, IMessageLog::kInfo, done ? "Scan Done" : "Scan Cancelled");
  m_result.store(done ? EPluginScanResult::kDone : EPluginScanResult::kCancelled);
  System::UnlockFile(lock);
}

void CPluginsScanner::NoteProcessEnding(const char* reason)
{
  if (m_fileStarted.load() == 0)
    return;
  SScanInProgress progress;
  {
    const Core::CScopedLock guard(m_currentLock);
    progress = {m_currentFile, m_currentSignature, m_currentTries, reason != nullptr ? reason : ""};
  }
  m_inProgress.Write(progress);
}

// The process ends on another thread than the scan's (the GUI thread that
// lost its display) at any moment: between two files too, where the scan
// thread would otherwise name the next file, its try counted, just before
// the process is gone. Under the lock the scan thread names files with, the
// record is final.
void CPluginsScanner::NoteProcessEndingWithoutFault()
{
  const Core::CScopedLock guard(m_currentLock);
  m_ending = true;
  if (m_fileStarted.load() == 0)
    return;
  m_inProgress.Write({m_currentFile, m_currentSignature, m_currentTries > 0 ? m_currentTries - 1 : 0, ""});
}

bool CPluginsScanner::BeginFile(const std::string& path, const std::string& signature, int tries,
                                const std::function<void()>& list)
{
  const Core::CScopedLock guard(m_currentLock);
  if (m_ending)
    return false;
  list();
  m_inProgress.Write({path, signature, tries, ""});
  m_currentFile = path;
  m_currentSignature = signature;
  m_currentTries = tries;
  m_fileStarted.store(MonotonicNanoseconds());
  return true;
}

bool CPluginsScanner::RecordProgress(const SScanInProgress& progress)
{
  const Core::CScopedLock guard(m_currentLock);
  m_fileStarted.store(0);
  if (m_ending)
    return false;
  m_inProgress.Write(progress);
  return true;
}

void CPluginsScanner::StartWatchdog()
{
  if (m_timeLimitSeconds <= 0)
    return;
  m_watching.store(true);
  m_watchdog = std::thread([this] { WatchTime(); });
}

void CPluginsScanner::StopWatchdog()
{
  m_watching.store(false);
  if (m_watchdog.joinable())
    m_watchdog.join();
}

void CPluginsScanner::WatchTime()
{
  const auto limit = static_cast<long long>(m_timeLimitSeconds * 1e9);
  while (m_watching.load())
  {
    SleepMilliseconds(20);
    const long long started = m_fileStarted.load();
    if (started == 0 || MonotonicNanoseconds() - started < limit)
      continue;
    SScanInProgress progress;
    {
      const Core::CScopedLock guard(m_currentLock);
      progress = {m_currentFile, m_currentSignature, m_currentTries, "hung"};
    }
    m_inProgress.Write(progress);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", m_timeLimitSeconds);
    Message(*m_log, IMessageLog::kError, "Timed out: " + progress.key + " did not answer within " + seconds + " s");
    // Once per file: the limit counts again from the next one.
    long long expected = started;
    m_fileStarted.compare_exchange_strong(expected, 0);
    if (m_onTimeOut != nullptr)
      m_onTimeOut->Execute();
  }
}

} // namespace Korva::Audio::PluginHost

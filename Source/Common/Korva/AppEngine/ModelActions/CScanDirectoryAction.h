#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/AppEngine/ModelActions/CScanFilter.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/System/Files/CPathList.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korva::DataModel {
class ICollection;
}
namespace Korva::System {
class CCancellableThreadInvoker;
class CCommandThread;
class IThreadInvoker;
class ITimerProvider;
} // namespace Korva::System

namespace Korva::AppEngine::ModelActions {
// "ScanDirectory": lists the files and sub-folders of a folder (recursively
// when asked), filters them (CScanFilter) and publishes them into one or two
// collections, one item per entry with its name and paths in the item's
// string members. The walk can run on a thread of its own and be cancelled;
// results can be published in chunks, one per 10 ms tick.
//
// Threads and data:
// - The model's thread runs Connect, Execute, Disconnect, OnCancel and the
//   publishing steps, and alone writes model objects.
// - The worker (when threaded) runs RunScan and appends to the found lists.
//   The model's thread reads those lists only after joining the worker, so
//   they need no lock.
// - m_running is the one flag both threads touch: the model's thread clears
//   it to stop the walk, which tests it at every entry, wildcard and line.
// Symbolic links are listed as files, never walked into, so a link back up
// the tree cannot make the walk go round.
class CScanDirectoryAction : public CBaseCustomAction
{
public:
  struct SSettings
  {
    Core::CCharString directoryStringId, wildcardsStringId, searchInFilesParamId, cancelEventId, filesCollectionId,
        dirsCollectionId;
    std::string wildcards;
    std::string fileTypes;
    System::CPathList rootPaths;
    bool recursive = false;
    bool threaded = false;
    bool fileExtensions = false;
    bool searchInFiles = false;
    bool matchAll = false;
    int chunkSize = 0;
  };

  explicit CScanDirectoryAction(SSettings settings);
  ~CScanDirectoryAction() override;

  void Execute() override;
  // True only when the files collection was found.
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  Core::IEventProvider* GetFinishedEvent() override;
  bool HasRunInProgress() const override { return m_running.load(); }

  static constexpr int kFlushPeriodMs = 10;

private:
  // One found entry: its walked folder and its folder relative to that one
  // as indices into the walk's folder lists (shared by all the entries of a
  // folder), and its name. Published entries are marked, not removed.
  struct SFoundEntry
  {
    uint32_t base;
    uint32_t folder;
    std::string name;
    bool pending = true;
  };
  using CFoundList = std::vector<SFoundEntry>;
  // The folder_path of a folder, computed once for all its entries.
  struct SFolder
  {
    std::string relative;
    std::string folderPath;
    bool folderPathKnown = false;
  };

  void RunScan();
  void WalkFolder(uint32_t base, const std::string& relativeFolder, CFoundList* files, CFoundList* folders);
  void OnScanFinished();
  void FlushResults();
  void OnCancel();
  // Joins the worker and withdraws its completion still queued.
  void StopWorker();
  void ClearResults();
  void RemoveFlushTimer();
  // Publishes found entries into the collection up to target items; the
  // number of items added.
  int Publish(DataModel::ICollection& collection, CFoundList& found, int target);
  void FillItem(DataModel::ICollection& collection, int index, const SFoundEntry& entry);
  void NotifyFinished();
  bool IsAsynchronous() const { return m_settings.threaded || m_settings.chunkSize != 0; }
  std::string ResolveStartFolder() const;

  SSettings m_settings;
  CScanFilter m_filter;

  // Bound by Connect; not owned.
  DataModel::IConstCaptureString* m_directoryString = nullptr;
  DataModel::IConstCaptureString* m_wildcardsString = nullptr;
  DataModel::IConstCaptureParam* m_searchInFilesParam = nullptr;
  Core::IEventProvider* m_cancelEvent = nullptr;
  DataModel::ICollection* m_files = nullptr;
  DataModel::ICollection* m_folders = nullptr;
  System::IThreadInvoker* m_modelInvoker = nullptr;
  System::ITimerProvider* m_timers = nullptr;
  // Over m_modelInvoker; made anew to withdraw what it holds.
  std::unique_ptr<System::CCancellableThreadInvoker> m_invoker;

  // Read by the worker, written on the model's thread.
  std::atomic<bool> m_running{false};
  // The directory string's value, read when a scan starts.
  std::string m_startFolder;
  Core::TCommand<CScanDirectoryAction> m_runCommand{this, &CScanDirectoryAction::RunScan};
  std::unique_ptr<System::CCommandThread> m_worker;
  // Written by the worker while it runs; read on the model's thread after it
  // has been joined.
  CFoundList m_foundFiles;
  CFoundList m_foundFolders;
  std::vector<std::string> m_bases;
  std::vector<SFolder> m_walkedFolders;
  // FillItem's buffers, kept from item to item (the model's thread).
  std::string m_text;
  std::string m_absolutePath;
  Core::CEventProvider m_finished;
  Core::TCommand<CScanDirectoryAction> m_scanFinished{this, &CScanDirectoryAction::OnScanFinished};
  Core::TCommand<CScanDirectoryAction> m_cancel{this, &CScanDirectoryAction::OnCancel};
  Core::TCommand<CScanDirectoryAction> m_flush{this, &CScanDirectoryAction::FlushResults};
  bool m_flushTimerOn = false;
};

class CScanDirectoryActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CScanDirectoryActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};
} // namespace Korva::AppEngine::ModelActions

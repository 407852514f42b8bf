// The skin actions that read the disk and the network, each beside the
// program a user would reach for to do the same work in the same run:
// - a recursive folder scan of 20,000 files into a collection against
//   `find` listing the same tree (aim: within 2x);
// - a 10 MB download over loopback into a file against `curl` fetching the
//   same URL into a file (aim: within 1.5x).
#include "RatioReporter.h"

#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/ModelActions/CLoadURLAction.h"
#include "Korva/AppEngine/ModelActions/CScanDirectoryAction.h"
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"
#include "Korva/DataModel/ICollection.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace fs = std::filesystem;
using namespace Korva;

// A fresh folder under /tmp, removed with the program.
struct CBenchFolder
{
  CBenchFolder()
  {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string;
    // after success it holds the name of the folder created.
    std::string pattern = "/tmp/korva-actions-bench-XXXXXX";
    path = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
  }
  // The overload taking an error_code keeps a failed removal from throwing out of a destructor. An
  // empty path means mkdtemp failed and there is nothing to remove.
  ~CBenchFolder()
  {
    std::error_code ignored;
    if (!path.empty())
      fs::remove_all(path, ignored);
  }
  std::string path;
};

// The folder is created by the first call and shared by the scan tree and both download files,
// then removed when static objects are destroyed at exit.
CBenchFolder& Folder()
{
  static CBenchFolder folder;
  return folder;
}

// 100 folders of 200 files.
const std::string& Tree()
{
  // The lambda runs once, on the first call, and later cases reuse the same tree. 100 folders
  // times 200 files give the 20,000 that the scan checks for. Each temporary ofstream creates an
  // empty file and closes it at the end of its statement.
  static const std::string tree = [] {
    const std::string root = Folder().path + "/tree";
    for (int folder = 0; folder < 100; ++folder)
    {
      const std::string sub = root + "/folder" + std::to_string(folder);
      fs::create_directories(sub);
      for (int file = 0; file < 200; ++file)
        std::ofstream(sub + "/sample" + std::to_string(file) + ".wav");
    }
    return root;
  }();
  return tree;
}

// Items with the five string members of scan results; without members
// (withMembers false) the scan lists and counts but publishes no text.
class CCollection : public virtual DataModel::ICollection
{
public:
  explicit CCollection(bool withMembers = true) : m_withMembers(withMembers) {}
  struct CItem : public virtual DataModel::ICollectionItem
  {
    CItem()
    {
      for (int i = 0; i < 5; ++i)
        objects.emplace_back(DataModel::CDynamicObjectBuilder().CreateForString(strings.emplace_back(), false));
    }
    // Position i in names must match position i in objects, so the two lists have to keep the same
    // order and length. The match is exact and case-sensitive; an unknown name gives null. The
    // item keeps ownership of the object returned.
    Runtime::IDynamicObject* GetObject(const char* name) override
    {
      static const char* const names[] = {"name", "relative_path", "path", "absolute_path", "folder_path"};
      for (int i = 0; i < 5; ++i)
        if (std::strcmp(names[i], name) == 0)
          return objects[static_cast<size_t>(i)].get();
      return nullptr;
    }
    void Disconnect() override {}
    // A deque leaves its existing elements in place when one is appended, so the references handed
    // to the builder in the constructor stay valid; a vector could move the strings as it grows.
    // Being declared before objects, the strings are also destroyed after them.
    std::deque<DataModel::Objects::CCaptureString> strings;
    std::vector<std::unique_ptr<Runtime::IDynamicObject>> objects;
  };
  int GetCount() const override { return static_cast<int>(items.size()); }
  // Growth goes through the loop because resize alone would add null pointers. From 3 to 5 the
  // loop adds two items and resize changes nothing; from 5 to 3 the loop is skipped and resize
  // destroys the last two. Items below the new count are kept, and neither event is raised here.
  void SetCount(int count) override
  {
    while (static_cast<int>(items.size()) < count)
      items.push_back(std::make_unique<CItem>());
    items.resize(static_cast<size_t>(count));
  }
  Core::TArgEventProvider<int>& GetCountChangingEvent() override { return m_changing; }
  Core::CEventProvider& GetItemsChangedEvent() override { return m_changed; }
  // The index is not checked against the count. Without members the answer is null even for an
  // index in range, while GetCount still reports the full number.
  DataModel::ICollectionItem* GetItem(int index) override
  {
    return m_withMembers ? items[static_cast<size_t>(index)].get() : nullptr;
  }
  bool Precompile() override { return true; }
  void Disconnect() override {}
  const DataModel::IConstObjectInfo* GetCountInfo() const override { return nullptr; }
  std::vector<std::unique_ptr<CItem>> items;

private:
  bool m_withMembers;
  Core::TArgEventProvider<int> m_changing;
  Core::CEventProvider m_changed;
};

// Looks ids up in the dictionary that each case fills before connecting its action. It offers
// neither a thread invoker nor a timer provider, so an action connected to it has to do without
// both.
class CModel : public AppEngine::IAppModelConnect
{
public:
  CModel() : objects(nullptr) {}
  Runtime::IDynamicObject* GetObject(const char* id) override { return objects.GetObject(id); }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  AppEngine::CAppObjectsDictionary objects;
};

void FolderScanKorva(benchmark::State& state, bool publishTexts)
{
  // Asking for the tree here, ahead of the loop, keeps the creation of its files out of the
  // measured time.
  const std::string& tree = Tree();
  CModel model;
  CCollection files(publishTexts);
  DataModel::Objects::CCaptureString folder(tree.c_str());
  model.objects.AddObject("files", DataModel::CDynamicObjectBuilder().CreateForCollection(files, false), true);
  model.objects.AddObject("folder", DataModel::CDynamicObjectBuilder().CreateForString(folder, false), true);
  Containers::CNamedAttributes attributes;
  // The values are the ids under which the collection and the string were added to the model
  // above; both places have to change together.
  attributes.SetValue("files_collection_id", "files");
  attributes.SetValue("directory_string_id", "folder");
  attributes.SetValue("recursive", "true");
  // Declared after the model, the collection and the string, the action is destroyed before them.
  std::unique_ptr<AppEngine::ICustomAction> scan(
      AppEngine::ModelActions::CScanDirectoryActionFactory().CreateAction(attributes));
  scan->Connect(model);
  for (auto _ : state)
  {
    scan->Execute();
    if (files.GetCount() != 20000)
      state.SkipWithError("the scan did not list 20,000 files");
  }
  scan->Disconnect();
  state.SetItemsProcessed(state.iterations() * 20000);
}

void FolderScanStd(benchmark::State& state)
{
  // The shell opens /dev/null, so find still writes out every path but nothing is stored. Each
  // iteration also pays for starting the shell and find.
  const std::string command = "find '" + Tree() + "' -type f > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0)
      state.SkipWithError("find failed");
  state.SetItemsProcessed(state.iterations() * 20000);
}

// 10 shifted left by 20 bits is 10,485,760 bytes, the exact size both download cases compare their
// file with.
constexpr size_t kDownloadBytes = 10u << 20;

// A loopback server with the 10 MB body, for the whole program.
struct CDownloadServer
{
  CDownloadServer() : body(kDownloadBytes, 'd')
  {
    server.Get("/ten", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(body, "application/octet-stream");
    });
    // Binding comes before the thread starts, so the port is already known when Url is first
    // called.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    // Holds the constructor until the server reports that it is running, so no case sends its
    // request too early.
    while (!server.is_running())
      std::this_thread::yield();
  }
  // stop makes listen_after_bind return, which lets join finish. Destroying a thread that is still
  // joinable would end the program, and the join also ensures the listening thread is done before
  // body and server go away.
  ~CDownloadServer()
  {
    server.stop();
    thread.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/ten"; }
  std::string body;
  httplib::Server server;
  int port = 0;
  std::thread thread;
};

CDownloadServer& Server()
{
  static CDownloadServer server;
  return server;
}

void DownloadKorva(benchmark::State& state)
{
  CModel model;
  DataModel::Objects::CCaptureString url(Server().Url().c_str());
  const std::string output = Folder().path + "/korva.bin";
  DataModel::Objects::CCaptureString file(output.c_str());
  DataModel::Objects::CCaptureParam status;
  // Raises the upper end of the range so that HTTP status codes such as 200 or 404 fit in it.
  status.GetWritableInfo().SetMax(1000);
  model.objects.AddObject("url", DataModel::CDynamicObjectBuilder().CreateForString(url, false), true);
  model.objects.AddObject("file", DataModel::CDynamicObjectBuilder().CreateForString(file, false), true);
  model.objects.AddObject("status", DataModel::CDynamicObjectBuilder().CreateForParam(status, false), true);
  Containers::CNamedAttributes attributes;
  attributes.SetValue("url_string_id", "url");
  attributes.SetValue("response_file_path_id", "file");
  attributes.SetValue("response_status_param_id", "status");
  // The loop reads the status and the file size right after Execute, so the download has to be
  // complete when that call returns.
  attributes.SetValue("threaded", "false");
  attributes.SetValue("timeout_seconds", "5");
  std::unique_ptr<AppEngine::ICustomAction> load(
      AppEngine::ModelActions::CLoadURLActionFactory().CreateAction(attributes));
  load->Connect(model);
  for (auto _ : state)
  {
    load->Execute();
    // The size is read only once the status is 200, since this form of file_size throws when the
    // file does not exist.
    if (status.GetValue() != 200 || fs::file_size(output) != kDownloadBytes)
      state.SkipWithError("the download failed");
  }
  load->Disconnect();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDownloadBytes));
}

void DownloadStd(benchmark::State& state)
{
  const std::string output = Folder().path + "/curl.bin";
  // The five-second limit matches timeout_seconds in the other case, and -s silences the progress
  // meter.
  const std::string command = "curl -s --max-time 5 -o '" + output + "' '" + Server().Url() + "'";
  // Without its fail option curl exits with 0 even on an HTTP error page, so the size check is
  // what catches a wrong body.
  for (auto _ : state)
    if (std::system(command.c_str()) != 0 || fs::file_size(output) != kDownloadBytes)
      state.SkipWithError("curl failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDownloadBytes));
}

// Real time matters for these pairs: find and curl run in child processes, whose work the
// benchmark's own CPU time would leave out.
BENCHMARK_CAPTURE(FolderScanKorva, texts, true)
    ->Name("FolderScan20000/Korva")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK(FolderScanStd)->Name("FolderScan20000/Std")->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
// The walk, sort and filter alone: items counted, no member texts set.
BENCHMARK_CAPTURE(FolderScanKorva, counted, false)
    ->Name("FolderScan20000WalkOnly/Korva")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
// The same find run is registered again under a second name, so the walk-only case has a Std
// partner of its own.
BENCHMARK(FolderScanStd)->Name("FolderScan20000WalkOnly/Std")->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(DownloadKorva)->Name("Download10MB/Korva")->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(DownloadStd)->Name("Download10MB/Std")->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std: the scan action over `find` on the same 20,000 files (aim within 2), the URL action over "
      "`curl` downloading the same 10 MB over loopback (aim within 1.5).");
}

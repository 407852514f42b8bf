// WORKER_MODEL: a model file built into a worker model on its own thread,
// whose exported objects the GUI-thread model reaches through proxies once
// the build has activated the worker; broken workers are discarded and
// reported while the element still succeeds. Run it under ThreadSanitizer.
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/System/Threads/CMessageLoopThread.h"

#include "Common/Korva/DataModel/ProxyTestSupport.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using DataModel::Testing::Drain;
using DataModel::Testing::RunOn;

// The worker doubles "source" into "twice" through a link, which runs only
// once the worker is active on its own thread.
constexpr char kWorker[] = R"(<MODEL>
  <PARAM id="source" max="10" exposed="true"/>
  <PARAM id="twice" max="20" exposed="true"/>
  <PARAM id="private" max="10"/>
  <PARAM_LINK from="source" to="twice" formula="x*2"/>
</MODEL>)";

class WorkerModels : public ::testing::Test
{
protected:
  WorkerModels() { std::ofstream(folder.Join("worker.xml")) << kWorker; }
  ~WorkerModels() override
  {
    // The proxies go on their own thread, then the worker they point into.
    RunOn(gui, [&] { model.Clear(); });
  }
  bool Build(const std::string& elements)
  {
    bool built = false;
    RunOn(gui, [&] {
      CSkinParser parser(&log);
      parser.SetBaseFolder(folder.GetPath().c_str());
      CSkinModelFactory factory(&log, &parser, &model, nullptr);
      built = factory.ParseModelText(("<MODEL>" + elements + "</MODEL>").c_str(), false);
    });
    return built;
  }
  DataModel::ICaptureParam* Param(const char* id)
  {
    DataModel::ICaptureParam* param = nullptr;
    RunOn(gui, [&] { param = GetTypedObject<DataModel::ICaptureParam>(model.GetObjects(), id, false); });
    return param;
  }
  double Read(DataModel::ICaptureParam& param)
  {
    double value = -1;
    RunOn(gui, [&] { value = param.GetValue(); });
    return value;
  }
  std::vector<std::string> Errors() const
  {
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetMessageCount(); ++i)
      if (log.GetMessageType(i) == Core::IMessageLog::kError)
        texts.emplace_back(log.GetMessageText(i));
    return texts;
  }

  Korva::Testing::CTestFolder folder;
  CoreUtilities::CMemMessageLog log;
  System::CMessageLoopThread gui;
  CSkinModel model{nullptr, &gui, nullptr, &log};
};

TEST_F(WorkerModels, TheWorkersExportsBecomeProxiesAndItRunsOnItsOwnThread)
{
  ASSERT_TRUE(Build("<WORKER_MODEL id='w' src='worker.xml'/>"));
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  DataModel::ICaptureParam* source = Param("w.source");
  DataModel::ICaptureParam* twice = Param("w.twice");
  ASSERT_NE(source, nullptr);
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(Param("w.private"), nullptr) << "only exported objects cross";

  RunOn(gui, [&] { source->SetValue(3); });
  EXPECT_EQ(Read(*source), 3) << "a write is done on the worker when it returns";
  // The link runs on the worker, whose change comes back to the GUI thread.
  for (int i = 0; i < 200 && Read(*twice) != 6; ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Drain(gui);
  }
  EXPECT_EQ(Read(*twice), 6);
}

TEST_F(WorkerModels, ABrokenWorkerIsDiscardedAndReportedWhileTheElementSucceeds)
{
  std::ofstream(folder.Join("broken.xml")) << "<MODEL><PARAM id='a'/>";
  const struct
  {
    const char* element;
    bool built;
    const char* error;
  } cases[] = {
      {"<WORKER_MODEL id='w'/>", false, "cannot create worker model, src field is empty"},
      {"<WORKER_MODEL id='w' src='worker.xml' imported_models='nothing'/>", true,
       "nothing: Unknown identifier (object does not exist)."},
      {"<WORKER_MODEL id='w' src='missing.xml'/>", true, nullptr},
      {"<WORKER_MODEL id='w' src='broken.xml'/>", true, nullptr},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.element);
    log.Clear();
    RunOn(gui, [&] { model.Clear(); });
    EXPECT_EQ(Build(test.element), test.built);
    EXPECT_EQ(Param("w.source"), nullptr) << "nothing of a discarded worker";
    const std::vector<std::string> errors = Errors();
    ASSERT_FALSE(errors.empty());
    if (test.error != nullptr)
    {
      EXPECT_EQ(errors.front(), test.error);
    }
  }
}

// A worker may import models the current one holds: here an earlier worker,
// whose exports the second one reaches under the first one's name.
TEST_F(WorkerModels, AWorkerImportsAnEarlierWorkerNamedInImportedModels)
{
  std::ofstream(folder.Join("reader.xml")) << "<MODEL><PARAM id='copy' max='20' exposed='true'/>"
                                              "<PARAM_LINK from='w.twice' to='copy'/></MODEL>";
  ASSERT_TRUE(Build("<WORKER_MODEL id='w' src='worker.xml'/>"
                    "<WORKER_MODEL id='r' src='reader.xml' imported_models='w'/>"));
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  DataModel::ICaptureParam* source = Param("w.source");
  DataModel::ICaptureParam* copy = Param("r.copy");
  ASSERT_NE(source, nullptr);
  ASSERT_NE(copy, nullptr);
  RunOn(gui, [&] { source->SetValue(4); });
  for (int i = 0; i < 200 && Read(*copy) != 8; ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Drain(gui);
  }
  EXPECT_EQ(Read(*copy), 8);
}
} // namespace
} // namespace Korva::AppEngine

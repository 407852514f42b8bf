/*
 * Checks that model files written to a temporary folder are loaded into a skin model, with the
 * plug-in's values made available under their dsp names. A test adds its own parameters to the
 * model, writes a short XML text, runs one of the load functions and then looks at the model's
 * objects, its name and the message log. The plain loader joins the file to the plug-in, the
 * shared one to a second, global model. Parameters and sources are lent to the model by address,
 * so they must live until it is cleared or destroyed.
 */
#include "Korva/AppEngine/PluginExposure/PluginModelLoading.h"

#include "Korva/AppEngine/PluginExposure/CSkinModelLoader.h"

#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/Audio/Plugin/Editor/CGUIConnections.h"
#include "Korva/Audio/Plugin/Atomics/TAtomicValue.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Common/Korva/DataModel/ProxyTestSupport.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace Korva::AppEngine {
namespace {
// A plug-in with a sample rate and a latency, and a folder for its model
// files.
class PluginModelLoading : public ::testing::Test
{
protected:
  // The two values set here are the only sources the connections get. They are declared before the
  // model and are therefore destroyed after it.
  PluginModelLoading()
  {
    connections.sampleRate = &sampleRate;
    connections.latency = &latency;
    connections.SetFormatName("VST3");
  }
  std::string Write(const char* name, const std::string& text)
  {
    const std::string path = folder.Join(name);
    std::ofstream(path) << text;
    return path;
  }
  // Joins the log into one text with a newline after each message, so a failed assertion can print
  // it and a search can tell where a message starts.
  std::string Messages() const
  {
    std::string all;
    for (int i = 0; i < log.GetMessageCount(); ++i)
      all += std::string(log.GetMessageText(i)) + "\n";
    return all;
  }
  bool Has(CSkinModel& target, const char* id) { return target.GetObjects().GetObject(id) != nullptr; }
  // Reads through the read-only parameter interface without testing for null, so the object must
  // exist in the model; call it after the load has been asserted.
  double ValueOf(CSkinModel& target, const char* id)
  {
    auto* param = static_cast<DataModel::IConstCaptureParam*>(
        target.GetObjects().GetObject(id)->GetInterface(DataModel::Ids::kIConstCaptureParam));
    return param->GetValue();
  }

  Testing::CTestFolder folder;
  DataModel::Objects::CCaptureParam rate;
  Audio::Plugin::TAtomicValue<double> sampleRate{48000.0};
  Audio::Plugin::TAtomicValue<int> latency{64};
  Audio::Plugin::CGUIConnections connections;
  CoreUtilities::CMemMessageLog log;
  DataModel::Testing::CManualTimers timers;
  // Declared last so that it is destroyed first, while the timers, the log and the parameter lent
  // to it still exist.
  CSkinModel model{&timers, nullptr, nullptr, &log};
};

// The pre-pass finds the file's use of "dsp.sample_rate", which then exists
// before the file's own link is built; the latency, never named, is not made.
TEST_F(PluginModelLoading, AModelFileGetsOnlyTheDSPObjectsItRefersTo)
{
  // The range is widened before the link is built so that 48000 lies inside it.
  rate.GetWritableInfo().SetMax(1000000);
  ASSERT_TRUE(model.AddParam("rate", &rate, nullptr, 0));
  const std::string path = Write("model.model", "<MODEL id='$PLUGIN_FORMAT$'>"
                                                "<PARAM_LINK from='dsp.sample_rate' to='rate'/>"
                                                "</MODEL>");
  ASSERT_TRUE(LoadPluginModel(path.c_str(), model, connections, log, nullptr, nullptr, nullptr))
      << Messages();
  EXPECT_STREQ(model.GetName(), "VST3") << "the plug-in variables reach the file";
  EXPECT_TRUE(Has(model, "dsp.sample_rate"));
  EXPECT_FALSE(Has(model, "dsp.latency"));
  // Nothing in the test writes this parameter: 48000 can only have come from the sample rate
  // through the file's link.
  EXPECT_EQ(ValueOf(model, "rate"), 48000.0);
}

TEST_F(PluginModelLoading, AFileThatFailsToPreParseExposesAndBuildsNothing)
{
  // The text stops inside the link's tag, after the name dsp.sample_rate, so the name can be read
  // although the XML is broken.
  const std::string path = Write("model.model", "<MODEL id='broken'><PARAM_LINK from='dsp.sample_rate'");
  EXPECT_FALSE(LoadPluginModel(path.c_str(), model, connections, log, nullptr, nullptr, nullptr));
  EXPECT_FALSE(Has(model, "dsp.sample_rate"));
  // The newline put in front lets the search match a message's start even when it is the first in
  // the log.
  EXPECT_EQ(("\n" + Messages()).find("\nParsing the model..."), std::string::npos)
      << "the file is not parsed for real";
  EXPECT_FALSE(LoadPluginModel(folder.Join("missing.model").c_str(), model, connections, log, nullptr, nullptr,
                               nullptr));
}

// The shared model takes in the global model's exposed objects under the
// global model's name, and none of the plug-in's objects.
TEST_F(PluginModelLoading, TheSharedModelSeesTheGlobalModelButNotThePlugin)
{
  DataModel::Objects::CCaptureParam theme, hidden;
  CSkinModel global{&timers, nullptr, nullptr, &log};
  theme.GetWritableInfo().SetMax(10);
  theme.SetValue(3);
  ASSERT_TRUE(global.AddParam("theme", &theme, nullptr, 0));
  ASSERT_TRUE(global.AddParam("hidden", &hidden, nullptr, 0));
  // Both parameters are in the global model, but the file lists just one of them as exposed; the
  // other must stay out of the shared model.
  const std::string globalPath = Write("global.model", "<MODEL id='global'><EXPOSED_OBJECTS object_ids='theme'/></MODEL>");
  ASSERT_TRUE(LoadSharedPluginModel(globalPath.c_str(), global, connections, log, nullptr, nullptr, nullptr))
      << Messages();
  rate.GetWritableInfo().SetMax(10);
  ASSERT_TRUE(model.AddParam("copy", &rate, nullptr, 0));
  const std::string sharedPath = Write("shared.model", "<MODEL id='shared'>"
                                                       "<PARAM_LINK from='global.theme' to='copy'/>"
                                                       "<PARAM_LINK from='dsp.sample_rate' to='copy'/>"
                                                       "</MODEL>");
  // The load reports failure for the second link, yet the first one stays built, so a false result
  // does not mean an untouched model.
  EXPECT_FALSE(LoadSharedPluginModel(sharedPath.c_str(), model, connections, log, &global, nullptr, nullptr))
      << "the link from the plug-in's object cannot be built";
  EXPECT_TRUE(Has(model, "global.theme"));
  EXPECT_FALSE(Has(model, "global.hidden"));
  EXPECT_FALSE(Has(model, "dsp.sample_rate"));
  EXPECT_EQ(rate.GetValue(), 3.0) << "the link from the global model's object was built";
  // The global model and its parameters are locals that die at the end of this body, before the
  // fixture's model does. Clearing drops the links to them first.
  model.Clear();
}

// The hook runs before the pre-pass and can add variables.
TEST_F(PluginModelLoading, ThePrepareHookDefinesWhatTheFileReads)
{
  const std::string path = Write("model.model", "<MODEL id='$HOOKED$'/>");
  // The hook works on the factory it is handed and captures nothing; the variable it sets becomes
  // the model's name through the file's id.
  ASSERT_TRUE(LoadPluginModel(path.c_str(), model, connections, log, nullptr, nullptr,
                              [](CSkinModelFactory* factory, const char*) { factory->SetVariable("HOOKED", "yes"); }));
  EXPECT_STREQ(model.GetName(), "yes");
}
// The plug-in framework's road to the same builds: the loader makes our
// models and builds the files into them; a model of another engine or a
// call without plug-in is refused with a message, not a crash.
TEST_F(PluginModelLoading, TheFrameworksLoaderBuildsIntoItsOwnModelsAndRefusesOthers)
{
  CSkinModelLoader loader;
  DataModel::Testing::CThisThreadInvoker invoker;
  // The caller owns the model the loader returns. It is declared after the invoker, so it is
  // destroyed before the invoker it was given.
  const std::unique_ptr<ISkinModel> made(loader.CreateSkinModel(timers, invoker));
  ASSERT_NE(dynamic_cast<CSkinModel*>(made.get()), nullptr);
  const std::string path = Write("model.model", "<MODEL id='$PLUGIN_FORMAT$'/>");
  EXPECT_TRUE(loader.LoadPluginModelFile(path.c_str(), *made, &connections, &log, nullptr, nullptr, nullptr));
  EXPECT_STREQ(made->GetName(), "VST3");
  // The fixture's model was not made by this loader but is of the same class, and it is accepted;
  // the loader's own model serves as the global one.
  EXPECT_TRUE(loader.LoadSharedModelFile(path.c_str(), model, &connections, &log, made.get(), nullptr, nullptr));
  // Counted after the successful loads, so that messages of theirs do not disturb the check for
  // exactly one new message.
  const int before = log.GetMessageCount();
  EXPECT_FALSE(loader.LoadPluginModelFile(path.c_str(), model, nullptr, &log, nullptr, nullptr, nullptr));
  EXPECT_EQ(log.GetMessageCount(), before + 1);
  // Without a log there is nowhere to put a message, so the refusal shows in the result alone.
  EXPECT_FALSE(loader.LoadSharedModelFile(path.c_str(), model, &connections, nullptr, nullptr, nullptr, nullptr));
}

} // namespace
} // namespace Korva::AppEngine

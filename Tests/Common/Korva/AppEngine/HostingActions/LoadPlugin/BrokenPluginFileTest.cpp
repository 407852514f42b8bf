// A plug-in file the user opens in a cell ("Load VST...") that does not
// load: the alert says only that it failed, in its fixed words, and the
// action's message log gets one line that names the file and says why.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"
#include "Korva/Audio/PluginHost/Loaders/PluginFileLoaders.h"
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Support/CRecordingPluginHostDialogs.h"
#include "Support/LogLines.h"
#include "Support/ModuleCutting.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Korva::AppEngine::HostingActions {
namespace {
namespace fs = std::filesystem;
using AppEngine::Testing::Attributes;
using Testing::CHostingTestModel;

// Feeds modules that will not load to a connected load action and compares what the user sees with
// what is logged. The fixture puts the plug-in file loaders into a metadata object, attaches that
// to the cell's property and builds the action for the same property; the test connects the action
// and then hands it a log of its own. For each case LoadPluginPath runs on a copy in a temporary
// folder, and the outcome is read from three places: the cell's value, the recorded alerts and the
// log lines added since the case began.
class CBrokenPluginFileTest : public ::testing::Test
{
protected:
  // The action exists already, as member initialisers run before this body, but it looks its
  // objects up in Connect, so adding them here is early enough.
  CBrokenPluginFileTest()
  {
    Audio::PluginHost::RegisterPluginFileLoaders(metadata);
    model.AddParam("dsp.sample_rate", 1);
    model.AddParam("alive", 1);
    model.AddProperty("dsp.input_property6");
    model.Property("dsp.input_property6").GetWritableInfo().AttachMetadata(&metadata, false);
  }
  // The action lets go before the metadata is taken off the property it works on. The members then
  // die in reverse order, so the log and the model outlive the action.
  ~CBrokenPluginFileTest() override
  {
    action->Disconnect();
    model.Property("dsp.input_property6").GetWritableInfo().AttachMetadata(nullptr, false);
  }

  std::string Copy(const char* module, const char* name) const
  {
    const std::string path = folder.Join(name);
    // Throws when the target exists, so a name can be used once per test folder.
    fs::copy_file(module, path);
    return path;
  }

  Korva::Testing::CTestFolder folder;
  Korva::Testing::CRecordingPluginHostDialogs dialogs;
  CoreUtilities::CMemMessageLog log;
  DataModel::Objects::CMTSharedMetadata metadata;
  CHostingTestModel model;
  std::unique_ptr<CLoadAudioPluginAction> action{dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory().CreateAction(Attributes({{"plugin_property_id", "dsp.input_property6"}})))};
};

TEST_F(CBrokenPluginFileTest, TheLogSaysWhyAVSTModuleDidNotLoadAndTheAlertStaysAsItIs)
{
  ASSERT_TRUE(model.Connect(*action));
  // The run log the model leaves with an action once it is connected.
  (void)action->SetMessageLog(&log);
  // Cut and NoEntry start from the same module. Whole, it gets as far as the missing entry point;
  // cut, it is refused earlier for its size, so the two reasons show which check spoke.
  const std::string cut = Copy(KORVA_BUNDLE_TEST_MODULE, "Cut.so");
  Korva::Testing::CutModuleWithinMappedBytes(cut, 0.5);
  struct SCase
  {
    std::string path;
    std::string name;
    // Empty selects the branch below that looks for the system loader's message instead of a fixed
    // start.
    std::string reason; // the start of what the line says after the file
  };
  const SCase cases[] = {
      {Copy(KORVA_UNRESOLVED_TEST_MODULE, "Unresolved.so"), "Unresolved", ""},
      {cut, "Cut", "the file is cut short: its headers ask for "},
      {Copy(KORVA_BUNDLE_TEST_MODULE, "NoEntry.so"), "NoEntry", Audio::VSTHost::kNoVSTEntryPoint},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.path);
    // Remembers where this case's messages begin, so lines logged for earlier cases are not
    // counted again.
    const int from = log.GetMessageCount();
    dialogs.alerts.clear();
    // Compared by address further down: a failed load may not even swap the value for an equal
    // one.
    const auto* before = action->GetCellValue();
    EXPECT_FALSE(action->LoadPluginPath(c.path.c_str()));
    EXPECT_EQ(action->GetCellValue(), before) << "the cell keeps what it held";

    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title, "Error Loading the Plug-In");
    EXPECT_EQ(dialogs.alerts[0].message, "Could not load \"" + c.name +
                                             "\"\n\nPlease check that this is a compatible 64-bit Intel VST plug-in.");

    const std::vector<std::string> lines = Korva::Testing::LogLinesStartingWith(log, from, "Error, the plug-in");
    ASSERT_EQ(lines.size(), 1u);
    // The log keeps the extension while the alert drops it: for the second case the line starts
    // with "Cut.so", the alert says "Cut".
    const std::string start = "Error, the plug-in \"" + c.name + ".so\" could not be loaded: ";
    ASSERT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
    const std::string reason = lines[0].substr(start.size());
    if (c.reason.empty())
    {
      // The system loader's own words.
      EXPECT_NE(reason.find("undefined symbol: KorvaFunctionNoLibraryDefines"), std::string::npos) << reason;
    }
    else
      EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
    // The helper returns bare text, so the line is found again by its text to check its message
    // type.
    for (int index = from; index < log.GetMessageCount(); ++index)
      if (std::string(log.GetMessageText(index)) == lines[0])
        EXPECT_EQ(log.GetMessageType(index), Core::IMessageLog::kError);
  }
}
} // namespace
} // namespace Korva::AppEngine::HostingActions

#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Loaders/CMissingPluginsReporter.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValueFactory.h"
#include "Korva/Audio/PluginHost/Loaders/PluginFileLoaders.h"
#include "Korva/Audio/PluginHost/Loaders/PluginLoadErrors.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include "Common/Korva/Audio/PluginHost/PluginHostTestSupport.h"
#include "Support/CRecordingPluginHostDialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Korva::Audio::PluginHost {
namespace {

using Korva::Testing::CRecordingPluginHostDialogs;
using Testing::CTestPluginPropertyValue;

// Counts the factories alive now, so a test can tell whether clones were deleted. It is shared by
// all tests in the process, so compare it with a value taken earlier, not with zero.
std::atomic<int> s_liveFactories{0};

// One plug-in of a test file; makes a test value unless told it cannot.
class CTestFactory : public IAudioPluginPropertyValueFactory
{
public:
  CTestFactory(std::string name, bool creates) : m_name(std::move(name)), m_creates(creates) { ++s_liveFactories; }
  // Delegates to the main constructor so that copies are counted too. Declaring it also leaves the
  // class without a move constructor: a vector that relocates its elements copies them, and the
  // count stays balanced.
  CTestFactory(const CTestFactory& source) : CTestFactory(source.m_name, source.m_creates) {}
  ~CTestFactory() override { --s_liveFactories; }
  const char* GetVendor() const override { return "Tests"; }
  const char* GetName() const override { return m_name.c_str(); }
  const char* GetId() const override { return m_name.c_str(); }
  const char* GetPath() const override { return "/plugins/Test.vst3"; }
  IAudioPluginPropertyValue* CreatePropertyValue(bool) const override
  {
    // The null result drives the "could not be made" case: the file opens and offers a plug-in,
    // but no value comes of it.
    return m_creates ? new CTestPluginPropertyValue() : nullptr;
  }
  IAudioPluginPropertyValueFactory* Clone() const override { return new CTestFactory(*this); }

private:
  std::string m_name;
  bool m_creates;
};

// Owns its factories, so a pointer from GetCurrent dies with the iterator; whatever must outlive
// it has to be a clone.
class CFactoriesIterator : public Containers::IConstIterator<IAudioPluginPropertyValueFactory>
{
public:
  explicit CFactoriesIterator(std::vector<CTestFactory> factories) : m_factories(std::move(factories)) {}
  bool IsDone() const override { return m_index < 0 || m_index >= static_cast<int>(m_factories.size()); }
  void Close() override { m_index = -1; }
  void Start() override { m_index = 0; }
  void Next() override { ++m_index; }
  const IAudioPluginPropertyValueFactory* GetCurrent() const override
  {
    return IsDone() ? nullptr : &m_factories[static_cast<size_t>(m_index)];
  }

private:
  std::vector<CTestFactory> m_factories;
  // At -1 the iterator counts as done, both before Start and after Close, so a reader that skips
  // Start sees no factories at all.
  int m_index = -1;
};

// The files the test format knows, by path.
Containers::IConstIterator<IAudioPluginPropertyValueFactory>* OpenTestFile(const char* path)
{
  const std::string file = path;
  if (file == "/plugins/Empty.vst3")
    return new CFactoriesIterator({});
  if (file == "/plugins/One.vst3")
    return new CFactoriesIterator({CTestFactory("One", true)});
  if (file == "/plugins/Broken.vst3")
    return new CFactoriesIterator({CTestFactory("Broken", false)});
  if (file == "/plugins/Shell.vst3")
    return new CFactoriesIterator({CTestFactory("Alpha", true), CTestFactory("Beta", true), CTestFactory("Gamma", true)});
  // Null means the format does not recognise the file, which is logged differently from the empty
  // iterator above: "it is no VST3 plug-in file" against "the file offers no plug-in".
  return nullptr;
}

class PluginLoadErrorsTest : public testing::Test
{
protected:
  // The loader made in Load and the one the metadata creates under this same name both reach
  // OpenTestFile through this registration. The destructor must take it back, or it would outlast
  // the test.
  PluginLoadErrorsTest() { (void)RegisterPluginFileFormat("vst3_file_loader", &OpenTestFile); }
  ~PluginLoadErrorsTest() override { UnregisterPluginFileFormat("vst3_file_loader"); }

  // Makes a new loader for each call, so no log carries over from one load to the next. The caller
  // owns the value; null means nothing was loaded.
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> Load(const char* path, Core::IMessageLog* log = nullptr)
  {
    CPluginFileLoader loader("vst3_file_loader", "VST3");
    loader.SetMessageLog(log);
    return std::unique_ptr<DataModel::Objects::IDynamicPropertyValue>(loader.Load(path));
  }

  // As a member it is built before the constructor's body registers the format and destroyed after
  // the destructor's body unregisters it.
  CRecordingPluginHostDialogs m_dialogs;
};

TEST_F(PluginLoadErrorsTest, ShellChoiceAsksOnlyForSeveralPlugins)
{
  // The iterator is handed over unstarted, so ChooseShellPlugin has to call Start itself to find
  // the plug-in.
  CFactoriesIterator one({CTestFactory("One", true)});
  std::unique_ptr<IAudioPluginPropertyValueFactory> only(ChooseShellPlugin(nullptr, one, "VST3"));
  ASSERT_NE(only, nullptr);
  EXPECT_STREQ(only->GetName(), "One");
  EXPECT_TRUE(m_dialogs.choices.empty());

  // Taken while the first iterator's factory and the answer cloned from it still live, so both are
  // already in the number.
  const int before = s_liveFactories;
  CFactoriesIterator three({CTestFactory("Alpha", true), CTestFactory("Beta", true), CTestFactory("Gamma", true)});
  // The answer is a zero-based index into the offered items: 1 picks "Beta" from Alpha, Beta,
  // Gamma.
  m_dialogs.choiceAnswer = 1;
  std::unique_ptr<IAudioPluginPropertyValueFactory> chosen(ChooseShellPlugin(nullptr, three, "VST3"));
  ASSERT_NE(chosen, nullptr);
  EXPECT_STREQ(chosen->GetName(), "Beta");
  ASSERT_EQ(m_dialogs.choices.size(), 1u);
  EXPECT_EQ(m_dialogs.choices[0].title, "VST3 Plug-In Shell - Select");
  EXPECT_EQ(m_dialogs.choices[0].text, "Please select the plug-in to insert:");
  EXPECT_EQ(m_dialogs.choices[0].items, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  // The clones not chosen are gone; the answer is the caller's.
  EXPECT_EQ(s_liveFactories, before + 3 + 1);

  CFactoriesIterator none({});
  EXPECT_EQ(ChooseShellPlugin(nullptr, none, "VST3"), nullptr);
}

// Each alert comes with one line in the message log that names the file
// and says why; the alert's own text stays as it is.
TEST_F(PluginLoadErrorsTest, LoaderShowsTheLoadErrorOnlyForFilesThatGiveNothing)
{
  struct SCase
  {
    const char* path;
    int choiceAnswer;
    bool loads;
    const char* logged; // with the alert; null for none
  };
  // The -1 for One.vst3 does no harm because a single plug-in is taken without asking. For
  // Shell.vst3 it means the user chose nothing: no value comes back, yet neither alert nor log
  // line appears, since declining is not an error.
  const SCase cases[] = {
      {"/plugins/One.vst3", -1, true, nullptr},
      {"/plugins/Shell.vst3", 2, true, nullptr},
      {"/plugins/Shell.vst3", -1, false, nullptr},
      {"/plugins/Empty.vst3", -1, false, "Error, the plug-in \"Empty.vst3\" could not be loaded: the file offers no plug-in"},
      {"/plugins/Broken.vst3", -1, false,
       "Error, the plug-in \"Broken.vst3\" could not be loaded: its plug-in \"Broken\" could not be made"},
      {"/plugins/Unknown.vst3", -1, false,
       "Error, the plug-in \"Unknown.vst3\" could not be loaded: it is no VST3 plug-in file"},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.path);
    // The dialogs object serves every case, so its alerts are cleared here; the log is new each
    // time.
    m_dialogs.alerts.clear();
    m_dialogs.choiceAnswer = c.choiceAnswer;
    CoreUtilities::CMemMessageLog log;
    EXPECT_EQ(Load(c.path, &log) != nullptr, c.loads);
    EXPECT_EQ(m_dialogs.alerts.size(), c.logged != nullptr ? 1u : 0u);
    // Stops the test on a wrong count, so that message 0 is known to exist when its text is read
    // below.
    ASSERT_EQ(log.GetMessageCount(), c.logged != nullptr ? 1 : 0);
    if (c.logged != nullptr)
    {
      EXPECT_EQ(log.GetMessageCount(Core::IMessageLog::kError), 1);
      EXPECT_STREQ(log.GetMessageText(0), c.logged);
    }
  }
  m_dialogs.alerts.clear();
  (void)Load("/plugins/Empty.vst3");
  ASSERT_EQ(m_dialogs.alerts.size(), 1u) << "without a log the alert is still shown";
  EXPECT_EQ(m_dialogs.alerts[0].title, "Error Loading the Plug-In");
  // The alert names the file without its extension, "Empty", where the log line keeps
  // "Empty.vst3".
  EXPECT_EQ(m_dialogs.alerts[0].message,
            "Could not load \"Empty\"\n\nPlease check that this is a compatible 64-bit Intel VST3 plug-in.");
}

TEST_F(PluginLoadErrorsTest, MetadataOffersTheThreeLoadersByName)
{
  DataModel::Objects::CMTSharedMetadata metadata;
  RegisterPluginFileLoaders(metadata);
  const char* loaderId = DataModel::Objects::IDynamicPropertyValueLoader::GetInterfaceId();
  for (const char* name : {"vst3_file_loader", "vst_file_loader", "component_file_loader"})
  {
    void* loader = metadata.CreateObject(name, loaderId, nullptr);
    ASSERT_NE(loader, nullptr) << name;
    EXPECT_TRUE(metadata.ReleaseObject(loader, loaderId)) << name;
    // A known name asked for under another interface gives null: name and interface must both
    // match.
    EXPECT_EQ(metadata.CreateObject(name, DataModel::Objects::IDynamicPropertyValue::GetInterfaceId(), nullptr), nullptr);
  }
  EXPECT_EQ(metadata.CreateObject("dll_file_loader", loaderId, nullptr), nullptr);
  void* loader = metadata.CreateObject("vst3_file_loader", loaderId, nullptr);
  // The cast from void* holds because the object was requested under this very interface id. The
  // value is used and destroyed after its loader has been released, so it must not depend on the
  // loader.
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
      static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(loader)->Load("/plugins/One.vst3"));
  EXPECT_NE(value, nullptr);
  EXPECT_TRUE(metadata.ReleaseObject(loader, loaderId));
}

TEST_F(PluginLoadErrorsTest, ReportsMadeBeforeThereAreWindowsShowWhenTheyCome)
{
  m_dialogs.RunMainThread();
  m_dialogs.reports.clear();
  // With no dialogs set, the report is kept without queuing any work, hence 0 from the next run;
  // setting them again queues it, hence 1.
  SetPluginHostDialogs(nullptr);
  ReportMissingPlugin("Early", nullptr);
  EXPECT_EQ(m_dialogs.RunMainThread(), 0);
  SetPluginHostDialogs(&m_dialogs);
  EXPECT_EQ(m_dialogs.RunMainThread(), 1);
  ASSERT_EQ(m_dialogs.reports.size(), 1u);
  EXPECT_EQ(m_dialogs.reports[0].lines, (std::vector<std::string>{"Early"}));
}

TEST_F(PluginLoadErrorsTest, MissingPluginsShowOnceSortedOnTheMainThread)
{
  // Whatever earlier reports left waiting for windows is shown first.
  m_dialogs.RunMainThread();
  m_dialogs.reports.clear();
  // A burst from a thread that is not the main one (values are read on the
  // message loop's thread too): nothing is shown there.
  std::thread reader([] {
    ReportMissingPlugin("Foo", nullptr);
    ReportMissingPlugin("Bar", "/Library/Audio/Plug-Ins/VST3/Bar.vst3");
    ReportMissingPlugin("Foo", nullptr);
  });
  // Joining first makes sure all three reports are in before the checks, and that the recorder is
  // not read while the thread runs.
  reader.join();
  EXPECT_TRUE(m_dialogs.reports.empty());
  // Counts pieces of work run, not reports shown: three calls give 3, while their lines are
  // gathered into one report with the repeated "Foo" merged.
  EXPECT_EQ(m_dialogs.RunMainThread(), 3);
  ASSERT_EQ(m_dialogs.reports.size(), 1u);
  EXPECT_EQ(m_dialogs.reports[0].thread, std::this_thread::get_id());
  EXPECT_EQ(m_dialogs.reports[0].lines, (std::vector<std::string>{"Bar (Bar.vst3)", "Foo"}));
  EXPECT_EQ(m_dialogs.reports[0].header, "Some plug-ins are missing and could not be loaded:");
  const std::string title = m_dialogs.reports[0].title;
  EXPECT_EQ(title.substr(title.size() - std::string(" Missing Plug-Ins Report").size()), " Missing Plug-Ins Report");

  // The next burst shows again, with its own lines only.
  ReportMissingPlugin("", "/plugins/Bar.vst3/");
  ReportMissingPlugin("Synth", "Audio Unit");
  EXPECT_EQ(m_dialogs.RunMainThread(), 2);
  ASSERT_EQ(m_dialogs.reports.size(), 2u);
  // An empty name leaves the file name standing alone, without brackets, and the trailing slash is
  // ignored. A second argument with no slash, such as "Audio Unit", is shown whole.
  EXPECT_EQ(m_dialogs.reports[1].lines, (std::vector<std::string>{"Bar.vst3", "Synth (Audio Unit)"}));
}

TEST_F(PluginLoadErrorsTest, AStoredBuiltInThatCannotBeMadeIsReportedByName)
{
  m_dialogs.RunMainThread();
  m_dialogs.reports.clear();
  Serialization::CMemDataObject stored;
  stored.WriteString("type", "BuiltIn");
  stored.WriteString("pluginID", "{11111111-2222-3333-4444-555555555555}");
  stored.WriteString("pluginName", "Old Reverb");
  stored.WriteBool("savedState", false);
  CBuiltInPluginPropertyValue value;
  (void)value.DeSerializeFrom(stored);
  // Reading from an object with no stored fields must report nothing, so the single piece of work
  // below belongs to the first value alone.
  CBuiltInPluginPropertyValue empty;
  Serialization::CMemDataObject nothing;
  (void)empty.DeSerializeFrom(nothing);
  EXPECT_EQ(m_dialogs.RunMainThread(), 1);
  ASSERT_EQ(m_dialogs.reports.size(), 1u);
  // The line shows the stored pluginName, not the ID, as the name is what a user can recognise.
  EXPECT_EQ(m_dialogs.reports[0].lines, (std::vector<std::string>{"Old Reverb"}));
}

} // namespace
} // namespace Korva::Audio::PluginHost

/*
 * Exercises the ways a VST2 module path becomes a property value: by walking the module with an
 * iterator whose factories describe or open what they found, and by loading the path through the
 * VST2 loader or the generic file loader. The tests use one test module and change its shared
 * control block between loads, so the same path acts first as a single plug-in and then as a shell
 * with sub-plug-ins. The configuration therefore has to be set before the load or walk it is meant
 * to affect.
 */
#include "Common/Korva/Audio/VSTHost/VSTTestPlugin.h"

#include "Korva/Audio/VSTHost/Scanning/CVSTPluginIterator.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyLoader.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Loaders/PluginFileLoaders.h"
#include "Support/CRecordingPluginHostDialogs.h"

#include <gtest/gtest.h>

#include <memory>

namespace Korva::Audio::VSTHost {
namespace {

// The control block the tests write to comes from the second base; the first makes the class
// usable with TEST_F.
class CVSTPluginPropertyLoaderTest : public ::testing::Test, public Tests::CVST2TestPluginFixture
{};

TEST_F(CVSTPluginPropertyLoaderTest, IteratorFactoriesDescribeOrOpen)
{
  // Two shell ids make the single module yield two entries, and each id shows up again in its
  // entry's id text and name: 22 becomes "22" and "Sub 22".
  control.config.category = VST2::kPlugCategShell;
  control.config.shellIds[0] = 21;
  control.config.shellIds[1] = 22;
  std::vector<CVSTPluginPropertyValueFactory> found;
  CVSTPluginIterator plugins(Tests::VST2TestPluginPath());
  // The factories are copied out of the iterator because they are used after the walk has ended.
  for (plugins.Start(); !plugins.IsDone(); plugins.Next())
    found.push_back(*plugins.GetCurrent());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_STREQ(found[1].GetId(), "22");
  EXPECT_STREQ(found[1].GetName(), "Sub 22");
  EXPECT_STREQ(found[1].GetPath(), Tests::VST2TestPluginPath());

  // With false the value carries the name the walk found but holds no plug-in; with true, below,
  // the sub-plug-in is opened.
  std::unique_ptr<PluginHost::IAudioPluginPropertyValue> described(found[0].CreatePropertyValue(false));
  ASSERT_NE(described, nullptr);
  EXPECT_EQ(described->GetPlugin(), nullptr);
  EXPECT_STREQ(described->GetPluginName(), "Sub 21");
  std::unique_ptr<PluginHost::IAudioPluginPropertyValue> opened(found[1].CreatePropertyValue(true));
  ASSERT_NE(dynamic_cast<CVSTPluginPropertyValue*>(opened.get()), nullptr);
  EXPECT_EQ(dynamic_cast<CVSTPluginPropertyValue&>(*opened).GetUniqueID(), 22);
  // The result can be null even when nothing is to be opened, so callers have to check it.
  EXPECT_EQ(CVSTPluginPropertyValueFactory("/x.so", -1, "", "").CreatePropertyValue(false), nullptr);
}

TEST_F(CVSTPluginPropertyLoaderTest, LoadsAPlainModuleAndAChosenSubPlugin)
{
  CVSTPluginPropertyLoader loader;
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> plain(loader.Load(Tests::VST2TestPluginPath()));
  ASSERT_NE(plain, nullptr);

  control.config.category = VST2::kPlugCategShell;
  control.config.shellIds[0] = 31;
  control.config.shellIds[1] = 32;
  // A shell cannot be loaded without a chooser: the load fails and leaves an error text.
  EXPECT_EQ(loader.Load(Tests::VST2TestPluginPath()), nullptr);
  EXPECT_FALSE(loader.GetLastError().empty());
  // The chooser returns an index into the list, not a shell id. A negative one cancels, which also
  // leaves the error of the previous load cleared.
  loader.SetShellChooser([](const std::vector<CVSTPluginPropertyValueFactory>&) { return -1; });
  EXPECT_EQ(loader.Load(Tests::VST2TestPluginPath()), nullptr);
  EXPECT_TRUE(loader.GetLastError().empty()); // cancelled: no message
  // Index 1 is the second entry, hence id 32 below.
  loader.SetShellChooser([](const std::vector<CVSTPluginPropertyValueFactory>&) { return 1; });
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> chosen(loader.Load(Tests::VST2TestPluginPath()));
  ASSERT_NE(chosen, nullptr);
  // The static_cast checks nothing, so the class id asked for must be that of the type cast to.
  EXPECT_EQ(static_cast<CVSTPluginPropertyValue*>(chosen->GetInterface(CVSTPluginPropertyValue::GetClassId()))->GetUniqueID(), 32);

  control.config.returnNullEffect = true;
  EXPECT_EQ(loader.Load("/nonexistent/Thing.so"), nullptr);
  // The message quotes the file name without its folder and extension.
  EXPECT_NE(loader.GetLastError().find("\"Thing\""), std::string::npos);
}

// The generic file loader reads VST2 modules through the host's opener: the
// shell choice and the load errors are its dialogs'.
TEST_F(CVSTPluginPropertyLoaderTest, TheGenericFileLoaderOpensModulesThroughTheVST2Opener)
{
  // The loader is never handed this object, yet its questions and messages arrive here, so it has
  // to outlive the loads.
  Korva::Testing::CRecordingPluginHostDialogs dialogs;
  PluginHost::CPluginFileLoader loader(PluginHost::kVSTFileLoaderName, "VST");
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> plain(loader.Load(Tests::VST2TestPluginPath()));
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(plain->GetInterface(CVSTPluginPropertyValue::GetClassId()), nullptr);
  EXPECT_TRUE(dialogs.choices.empty());

  control.config.category = VST2::kPlugCategShell;
  control.config.shellIds[0] = 41;
  control.config.shellIds[1] = 42;
  // The answer is again an index: 1 picks "Sub 42" from the two items.
  dialogs.choiceAnswer = 1;
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> chosen(loader.Load(Tests::VST2TestPluginPath()));
  ASSERT_EQ(dialogs.choices.size(), 1u);
  EXPECT_EQ(dialogs.choices[0].title, "VST Plug-In Shell - Select");
  EXPECT_EQ(dialogs.choices[0].items, (std::vector<std::string>{"Sub 41", "Sub 42"}));
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(static_cast<CVSTPluginPropertyValue*>(chosen->GetInterface(CVSTPluginPropertyValue::GetClassId()))
                ->GetUniqueID(),
            42);
  dialogs.choiceAnswer = -1;
  EXPECT_EQ(loader.Load(Tests::VST2TestPluginPath()), nullptr);
  EXPECT_TRUE(dialogs.alerts.empty()); // cancelled: no message

  EXPECT_EQ(loader.Load("/nonexistent/Thing.so"), nullptr);
  // Exactly one alert, since neither the successful loads nor the cancelled one added any.
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_NE(dialogs.alerts[0].message.find("\"Thing\""), std::string::npos) << dialogs.alerts[0].message;
}

// A module chosen as a ".so" file (a cell's loader is found by the file's
// extension) opens through the same opener as a ".vst" one.
TEST_F(CVSTPluginPropertyLoaderTest, ModulesChosenAsSoFilesOpenThroughTheVST2Opener)
{
  Korva::Testing::CRecordingPluginHostDialogs dialogs;
  // Only the loader name differs from the test above; the path and the expected value type are the
  // same.
  PluginHost::CPluginFileLoader loader(PluginHost::kVSTModuleFileLoaderName, "VST");
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(loader.Load(Tests::VST2TestPluginPath()));
  ASSERT_NE(value, nullptr);
  EXPECT_NE(value->GetInterface(CVSTPluginPropertyValue::GetClassId()), nullptr);
  EXPECT_TRUE(dialogs.alerts.empty());
}

} // namespace
} // namespace Korva::Audio::VSTHost

/*
 * Checks that a connections record copies, resets and stores its format name as its users expect.
 * FilledRecord sets all but the product info, and each test then copies that record over another,
 * overwrites it from null, or works on the name alone. The objects behind the pointers don't
 * exist, so the tests may compare addresses but must not call through them.
 */
#include "Korva/Audio/Plugin/Editor/CGUIConnections.h"

#include <gtest/gtest.h>

#include <string>

namespace Korva::Audio::Plugin {
namespace {

// Stand-in addresses: the record only carries pointers, it never reads them.
template <class T>
T* Token(int n)
{
  // Each T gets an array of its own, so numbers need to differ only among tokens of one type. Keep
  // n within 0 to 63 to stay inside the array.
  static char storage[64];
  return reinterpret_cast<T*>(&storage[n]);
}

CGUIConnections FilledRecord()
{
  CGUIConnections record;
  record.SetFormatName("VST3");
  record.packageInfo = Token<const IPackageInfo>(1);
  record.inputParams = Token<IPluginGUIConnections::CParams>(2);
  record.presetsManager = Token<IPresetsManager>(3);
  record.dataPath = Token<const IAudioPluginDataPath>(4);
  record.history = Token<Serialization::IHistoryManager>(5);
  record.cpuMeter = Token<ICpuMeter>(6);
  record.capture = Token<Core::ICapture>(7);
  record.options.undoDepth = 7;
  record.options.storeStateInPresets = false;
  return record;
}

TEST(CGUIConnectionsTest, CopyTakesEveryObjectTheNameAndTheOptions)
{
  CGUIConnections source = FilledRecord();
  CGUIConnections copy;
  copy.CopyFrom(&source);
  EXPECT_STREQ(copy.GetFormatName(), "VST3");
  EXPECT_EQ(copy.GetPackageInfo(), source.packageInfo);
  EXPECT_EQ(copy.GetInputParams(), source.inputParams);
  EXPECT_EQ(copy.GetPresetsManager(), source.presetsManager);
  EXPECT_EQ(copy.GetDataPath(), source.dataPath);
  EXPECT_EQ(copy.GetHistory(), source.history);
  EXPECT_EQ(copy.GetCpuMeter(), source.cpuMeter);
  EXPECT_EQ(copy.GetCapture(), source.capture);
  EXPECT_EQ(copy.GetOptions().undoDepth, 7);
  EXPECT_FALSE(copy.GetOptions().storeStateInPresets);
  EXPECT_EQ(copy.GetProductInfo(), nullptr);
}

TEST(CGUIConnectionsTest, NullResetsToNoObjectsAnEmptyNameAndDefaultOptions)
{
  CGUIConnections record = FilledRecord();
  // The record starts out filled, so the null source has something to clear.
  record.CopyFrom(nullptr);
  EXPECT_EQ(record.GetFormatName(), nullptr);
  EXPECT_EQ(record.GetPackageInfo(), nullptr);
  EXPECT_EQ(record.GetDataPath(), nullptr);
  EXPECT_EQ(record.GetCapture(), nullptr);
  EXPECT_EQ(record.GetOptions().undoDepth, PluginOptions().undoDepth);
  EXPECT_TRUE(record.GetOptions().storeStateInPresets);
}

TEST(CGUIConnectionsTest, FormatNameIsCutTo255Characters)
{
  CGUIConnections record;
  const std::string longName(300, 'x');
  record.SetFormatName(longName.c_str());
  EXPECT_EQ(std::string(record.GetFormatName()), std::string(255, 'x'));
  CGUIConnections copy(record);
  EXPECT_EQ(std::string(copy.GetFormatName()), std::string(255, 'x'));
  // An empty name reads back as null, the same answer a reset record gives.
  record.SetFormatName("");
  EXPECT_EQ(record.GetFormatName(), nullptr);
}

} // namespace
} // namespace Korva::Audio::Plugin

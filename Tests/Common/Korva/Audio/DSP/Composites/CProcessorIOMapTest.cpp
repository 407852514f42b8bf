/*
 * Checks the map between a plug-in's inputs and outputs and the host's channels: the lookups in
 * both directions, the limits on what it accepts, and its saved form. The save and load helpers
 * pass the map through XML text, so tests can look for single attributes, compare whole states as
 * strings and feed in damaged documents. A count of -1 means that there is no map, and an entry of
 * -1 means that an input or output has no channel.
 */
#include "Korva/Audio/DSP/Composites/CProcessorIOMap.h"

#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Korva::Audio::DSP;
using Korva::Serialization::CXmlDataObject;

namespace {

std::string SaveToXml(const CProcessorIOMap& map)
{
  CXmlDataObject document("ioMap");
  EXPECT_TRUE(map.SerializeTo(document));
  char* text = nullptr;
  EXPECT_TRUE(document.SaveToString(text));
  // The expectations above do not stop the function, so a failed save must not build a string from
  // null.
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// False means either that the text did not parse or that the map refused its contents.
bool LoadFromXml(CProcessorIOMap& map, const std::string& text)
{
  CXmlDataObject document("ioMap");
  if (!document.LoadFromString(text.c_str(), text.size()))
    return false;
  return map.DeSerializeFrom(document);
}

TEST(CProcessorIOMap, CountsMapsAndInverses)
{
  CProcessorIOMap map;
  EXPECT_FALSE(map.HasMap());
  EXPECT_EQ(map.GetInputMap(0), -1);
  // The first count creates a one-to-one map, {0, 1}. Growing it later adds unconnected entries
  // instead, so index 2 starts at -1.
  map.SetInputsCount(2);
  EXPECT_TRUE(map.HasMap());
  EXPECT_EQ(map.GetInputMap(0), 0);
  EXPECT_EQ(map.GetInputMap(1), 1);
  map.SetInputsCount(3);
  EXPECT_EQ(map.GetInputMap(2), -1);

  map.SetInputsCount(2);
  // The entries are now {1, 1}: no input uses channel 0, and two inputs share channel 1.
  map.SetInputMap(0, 1);
  EXPECT_EQ(map.GetInputForChannel(0), -1);
  EXPECT_EQ(map.GetInputForChannel(1), 1) << "the highest plug-in index wins";
  map.SetInputMap(5, 0); // outside the map
  map.SetInputMap(1, 1 << 30); // beyond any host
  EXPECT_EQ(map.GetInputMap(1), 1);
  // An oversized count is ignored, not clamped, so the map keeps its two entries.
  map.SetInputsCount(1 << 30);
  EXPECT_EQ(map.GetInputsCount(), 2);

  map.SetOutputsCount(2);
  map.SetOutputMap(0, 1);
  map.SetOutputMap(1, -1);
  EXPECT_EQ(map.GetOutputForChannel(1), 0);
  EXPECT_EQ(map.GetOutputForChannel(0), -1);
  // A negative channel finds nothing, even though output 1 holds a negative entry.
  EXPECT_EQ(map.GetOutputForChannel(-3), -1);

  CProcessorIOMap copy(map);
  EXPECT_TRUE(copy == map);
  copy.SetMuteUnusedChannels(true);
  EXPECT_TRUE(copy != map);
}

TEST(CProcessorIOMap, SavedFormRoundTrips)
{
  const CProcessorIOMap fresh;
  const std::string freshText = SaveToXml(fresh);
  EXPECT_NE(freshText.find("inputsCount=\"-1\""), std::string::npos) << freshText;
  EXPECT_EQ(freshText.find("inputsMap"), std::string::npos) << freshText;
  EXPECT_NE(freshText.find("muteUnusedChannels=\"0\""), std::string::npos) << freshText;

  CProcessorIOMap map;
  // The entries start as {0, 1, 2} and become {0, 2, -1}, so the lookups after loading give input
  // 0 for channel 0, none for channel 1 and input 1 for channel 2.
  map.SetInputsCount(3);
  map.SetInputMap(1, 2);
  map.SetInputMap(2, -1);
  map.SetOutputsCount(1);
  // A channel number may exceed the number of outputs: the single output goes to channel 7.
  map.SetOutputMap(0, 7);
  map.SetMuteUnusedChannels(true);
  const std::string text = SaveToXml(map);
  EXPECT_NE(text.find("inCount=\"3\""), std::string::npos) << text;
  EXPECT_NE(text.find("out0=\"7\""), std::string::npos) << text;

  CProcessorIOMap loaded;
  ASSERT_TRUE(LoadFromXml(loaded, text));
  EXPECT_TRUE(loaded == map);
  EXPECT_EQ(loaded.GetInputForChannel(0), 0);
  EXPECT_EQ(loaded.GetInputForChannel(1), -1);
  EXPECT_EQ(loaded.GetInputForChannel(2), 1);
  EXPECT_EQ(loaded.GetOutputForChannel(7), 0);
  EXPECT_EQ(SaveToXml(loaded), text);
}

TEST(CProcessorIOMap, HostileSavedMapsAreRefusedAndChangeNothing)
{
  CProcessorIOMap original;
  // Two inputs differ from every document below, so a load that changed the map before failing
  // would show in the saved text.
  original.SetInputsCount(2);
  const std::string before = SaveToXml(original);
  // The value -1 is legal, but -5 as a count and -9 as an entry are not. 2000000000 fits in an
  // int, yet it is refused as a count and as a channel.
  const char* hostile[] = {
      R"(<ioMap inputsCount="2000000000" outputsCount="-1" muteUnusedChannels="0"/>)",
      R"(<ioMap inputsCount="-5" outputsCount="-1" muteUnusedChannels="0"/>)",
      R"(<ioMap inputsCount="1" outputsCount="-1" muteUnusedChannels="0"><inputsMap inCount="2000000000"/></ioMap>)",
      R"(<ioMap inputsCount="1" outputsCount="-1" muteUnusedChannels="0"><inputsMap inCount="1" in0="2000000000"/></ioMap>)",
      R"(<ioMap inputsCount="1" outputsCount="-1" muteUnusedChannels="0"><inputsMap inCount="1" in0="-9"/></ioMap>)",
      R"(<ioMap inputsCount="1" outputsCount="-1" muteUnusedChannels="0"/>)", // the map object is missing
      R"(<ioMap outputsCount="-1"/>)",
  };
  for (const char* text : hostile)
  {
    CProcessorIOMap map(original);
    EXPECT_FALSE(LoadFromXml(map, text)) << text;
    EXPECT_EQ(SaveToXml(map), before) << text;
  }
  // A missing mute flag alone does not fail the load.
  CProcessorIOMap map;
  EXPECT_TRUE(LoadFromXml(map, R"(<ioMap inputsCount="-1" outputsCount="-1"/>)"));
}

} // namespace

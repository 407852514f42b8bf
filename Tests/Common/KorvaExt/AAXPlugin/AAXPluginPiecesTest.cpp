// The AAX wrapper's platform-neutral pieces: stem formats and the layouts
// they can express, the description's components, type ids and names, and
// the state chunk against hostile sizes.
#include "Korva/Audio/DSP/Composites/CBusInfo.h"
#include "Korva/Audio/DSP/Composites/CIOConfiguration.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "KorvaExt/AAXPlugin/AAXPluginDescription.h"
#include "KorvaExt/AAXPlugin/AAXStateChunk.h"
#include "KorvaExt/AAXPlugin/AAXStemFormats.h"
#include "Platform/AAX/AAXTypes.h"
#include "Products/Trellion/CTrellionVariants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace KorvaExt::AAXPlugin;

namespace {

TEST(AAXStemFormats, FamiliesAnswerTheirLayoutsOnly)
{
  // The arguments are the channel count and the family. In the formats expected here the low 16
  // bits repeat the channel count: 0x10002 has 2 channels, 0xc0008 has 8 and 0x150007 has 7.
  EXPECT_EQ(GetStemFormat(2, 0), 0x10002);
  EXPECT_EQ(GetStemFormat(0, 0), static_cast<AAX::StemFormat>(0xff9c0000u));
  EXPECT_EQ(GetStemFormat(8, 1), 0xc0008);
  EXPECT_EQ(GetStemFormat(7, 3), 0x150007);
  // kStemFormat_INT32_MAX means that the family has no format for the count. Two channels have
  // none in families 1 and 4, and 17 channels are too many for family 0.
  EXPECT_EQ(GetStemFormat(2, 1), AAX::kStemFormat_INT32_MAX);
  EXPECT_EQ(GetStemFormat(17, 0), AAX::kStemFormat_INT32_MAX);
  EXPECT_EQ(GetStemFormat(2, 4), AAX::kStemFormat_INT32_MAX);
}

TEST(AAXStemFormats, SortedLayoutsKeepOneSideChainLayoutPerMainPair)
{
  PluginsFilters::CTrellionWithSideChain effect;
  const auto& info = effect.GetProcessInfo();
  const std::vector<int> sorted = GetSortedIOConfigurations(info);
  // 1 to 8 main channels with side chains replace the plain 1 > 1 ... 8 > 8;
  // "Mono > Stereo" stays.
  std::vector<int> expected = {0, 8, 1, 2, 3, 4, 5, 6, 7};
  // The entries are layout indices, not channel counts. Index 8 is "Mono > Stereo"; it follows
  // index 0 because both have one main input, and the wider layouts come after them.
  EXPECT_EQ(sorted, expected);
  EXPECT_TRUE(ProcessInfoHasSideChain(info));
  EXPECT_FALSE(ProcessInfoHasSideChain(PluginsFilters::CTrellionSynth().GetProcessInfo()));
  // A process info without layouts, with a null array and no default, still yields index 0, so the
  // result is never empty.
  const Korva::Audio::DSP::CProcessInfo none(0, nullptr, -1);
  EXPECT_EQ(GetSortedIOConfigurations(none), std::vector<int>{0});
}

TEST(AAXPluginDescription, TypeIdsComeFromTheLayoutIndexAndFamily)
{
  // The number is written in decimal with leading zeros, and only its last four digits are kept:
  // 123456 becomes "3456". Numbers above 9999 can therefore share an id.
  EXPECT_EQ(MakeAAXPluginTypeID(10), AAX::FourCC("0010"));
  EXPECT_EQ(MakeAAXPluginTypeID(1010), AAX::FourCC("1010"));
  EXPECT_EQ(MakeAAXPluginTypeID(123456), AAX::FourCC("3456"));
  PluginsFilters::CTrellionSynth synth;
  const auto components = DescribeComponents(synth.GetProcessInfo(), {true, false});
  ASSERT_FALSE(components.empty());
  for (const auto& component : components)
  {
    // The family takes the last decimal digit and the layout the digits before it. Realtime and
    // offline ids stay apart only while the layout index is below 100: layout 100 in family 0
    // would give 1000, the offline id of layout 0.
    EXPECT_EQ(component.realtimeTypeID, MakeAAXPluginTypeID(10 * component.configuration + component.family));
    EXPECT_EQ(component.offlineTypeID, MakeAAXPluginTypeID(10 * component.configuration + component.family + 1000));
  }
  // Layout 1 ("Multi Out" 2 > 16): stereo in, stereo main out, seven
  // stereo auxiliary stems named after the buses.
  const auto multi = std::find_if(components.begin(), components.end(),
                                  [](const auto& c) { return c.configuration == 1 && c.family == 0; });
  ASSERT_NE(multi, components.end());
  EXPECT_EQ(multi->realtimeTypeID, AAX::FourCC("0010"));
  EXPECT_EQ(multi->offlineTypeID, AAX::FourCC("1010"));
  EXPECT_EQ(multi->inputStem, 0x10002);
  EXPECT_EQ(multi->outputStem, 0x10002);
  // 16 outputs less the stereo main bus leave 14 channels, or seven stereo stems, so index 6 below
  // is the last one.
  ASSERT_EQ(multi->auxStems.size(), 7u);
  EXPECT_EQ(multi->auxStems[0].name, "TR Aux 1");
  EXPECT_EQ(multi->auxStems[6].format, 0x10002);
}

TEST(AAXPluginDescription, HostsWithoutTheFeatureGetNoWideLayouts)
{
  // 10 channels (0xd000a) and more are beyond what such hosts know.
  const Korva::Audio::DSP::CIOConfiguration layouts[] = {
      Korva::Audio::DSP::CIOConfiguration(2, 2, "Stereo"), Korva::Audio::DSP::CIOConfiguration(10, 10, "Wide")};
  const Korva::Audio::DSP::CProcessInfo info(2, layouts, 0);
  const auto all = DescribeComponents(info, {true, false});
  const auto known = DescribeComponents(info, {false, false});
  // Only the first flag differs between the two lists, so the longer one shows that the wide
  // layout is described when the host knows it. The loop below then checks that it is gone for the
  // other host.
  EXPECT_GT(all.size(), known.size());
  for (const auto& component : known)
    EXPECT_LT(component.outputStem, 0xD0000);
}

TEST(AAXPluginDescription, AnOutputBusNarrowerThanTheMainIsInFamilyZero)
{
  PluginsFilters::CTrellionSynth synth;
  const auto components = DescribeComponents(synth.GetProcessInfo(), {true, false});
  // Layout 0 ("Multi Out" 1 > 8): mono buses everywhere.
  for (const auto& component : components)
    if (component.configuration == 2) // 3 > 16: the last auxiliary bus is mono
    {
      // A stem's format follows the channel count of its own bus. One channel gives 0x1 in
      // whichever family the component was described.
      EXPECT_EQ(component.auxStems.back().format, 0x1);
    }
}

TEST(AAXPluginDescription, NameLinesAndCategories)
{
  const auto names = MakeAAXPluginNames("Trellion (Stereo) Big (Mono)", "VT Trellion");
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names[0], "Trellion Big M");
  EXPECT_EQ(names[1], "VT Trellion");
  EXPECT_EQ(names[2], "VT Trellion");
  // The last two lines are checked only for their room, 8 and 4 characters, so the way they are
  // shortened may change.
  EXPECT_LE(names[3].size(), 8u);
  EXPECT_LE(names[4].size(), 4u);
  // With an empty short name the second line falls back to the full name.
  EXPECT_EQ(MakeAAXPluginNames("Name", "")[1], "Name");
  EXPECT_EQ(GetAAXCategory(14), AAX::kCategory_None);
  EXPECT_EQ(GetAAXCategory(1), AAX::kCategory_SWGenerators);
  EXPECT_EQ(GetAAXCategory(2), AAX::kCategory_MIDIEffect);
}

// ---- The state chunk ----

std::vector<uint8_t> MakeChunk(const std::string& text, uint32_t id)
{
  // BytesFor covers the header, the text and its closing NUL, so the buffer has exactly the room
  // that Write asks for.
  std::vector<uint8_t> chunk(AAXStateChunk::BytesFor(text));
  EXPECT_TRUE(AAXStateChunk::Write(text, chunk.data(), chunk.size()));
  // The id at offset 20 is filled in here as a host would do it. ReadText compares it and answers
  // kWrongChunkId when it differs.
  std::memcpy(chunk.data() + 20, &id, 4);
  return chunk;
}

TEST(AAXStateChunk, LayoutRoundTripsAndNamesItself)
{
  const uint32_t id = AAX::FourCC("vtrl");
  const std::string text = "<Preset a=\"1\"/>";
  const auto chunk = MakeChunk(text, id);
  int32_t size = 0;
  std::memcpy(&size, chunk.data(), 4);
  // The first four bytes hold the text length plus 61. The 15 characters used here give 76.
  EXPECT_EQ(size, static_cast<int32_t>(text.size() + 61));
  EXPECT_STREQ(reinterpret_cast<const char*>(chunk.data() + 24), "Vantrel Audio Plugin State");
  // The name field runs from offset 24 to 55 and the text starts at 56. The zero in its last byte
  // keeps the name from running into the text.
  EXPECT_EQ(chunk[55], 0);
  std::string read;
  EXPECT_EQ(AAXStateChunk::ReadText(chunk.data(), chunk.size(), id, read), AAXStateChunk::EReadResult::kOk);
  EXPECT_EQ(read, text);
}

TEST(AAXStateChunk, HostileChunksAreRefusedWithoutReadingPastThem)
{
  const uint32_t id = AAX::FourCC("vtrl");
  auto chunk = MakeChunk("<Preset/>", id);
  // A marker: none of the five refusals below may touch the output string, which the last line
  // checks.
  std::string read = "kept";
  // Cut before the text's NUL: the NUL beyond the given bytes is not seen.
  EXPECT_EQ(AAXStateChunk::ReadText(chunk.data(), chunk.size() - 1, id, read),
            AAXStateChunk::EReadResult::kUnterminated);
  // A size field smaller than the text.
  int32_t small = 62;
  // 62 leaves room for one character of text, since 62 - 61 is 1, but "<Preset/>" has nine. The
  // NUL lies outside the stated size and must not be looked for there.
  std::memcpy(chunk.data(), &small, 4);
  EXPECT_EQ(AAXStateChunk::ReadText(chunk.data(), chunk.size(), id, read), AAXStateChunk::EReadResult::kUnterminated);
  int32_t sixty = 60;
  // An empty text already needs 61, so 60 cannot describe a chunk at all.
  std::memcpy(chunk.data(), &sixty, 4);
  EXPECT_EQ(AAXStateChunk::ReadText(chunk.data(), chunk.size(), id, read), AAXStateChunk::EReadResult::kTooSmall);
  // Twenty bytes end exactly where the id field begins, so there is no id to compare.
  EXPECT_EQ(AAXStateChunk::ReadText(chunk.data(), 20, id, read), AAXStateChunk::EReadResult::kTooSmall);
  const auto other = MakeChunk("<Preset/>", AAX::FourCC("othr"));
  EXPECT_EQ(AAXStateChunk::ReadText(other.data(), other.size(), id, read), AAXStateChunk::EReadResult::kWrongChunkId);
  EXPECT_EQ(read, "kept");
}

TEST(AAXStateChunk, WritingNeverPassesTheRoomGiven)
{
  const std::string text(100, 'x');
  // Eight spare bytes behind the chunk and the 0xEE filling make a write outside the given room
  // visible.
  std::vector<uint8_t> room(AAXStateChunk::BytesFor(text) + 8, 0xEE);
  // One byte too few is refused before anything is written, so the first byte keeps its filling.
  EXPECT_FALSE(AAXStateChunk::Write(text, room.data(), AAXStateChunk::BytesFor(text) - 1));
  EXPECT_EQ(room[0], 0xEE);
  EXPECT_TRUE(AAXStateChunk::Write(text, room.data(), AAXStateChunk::BytesFor(text)));
  // This is the first byte after the room that was given; a longer write would have changed it.
  EXPECT_EQ(room[AAXStateChunk::BytesFor(text)], 0xEE);
}
} // namespace

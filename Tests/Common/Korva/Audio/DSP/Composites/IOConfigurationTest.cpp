/*
 * Checks how channel layouts are described and how one is chosen for a requested number of
 * channels. A process info is itself a configuration, the main one, and also carries a list of
 * alternatives; the selection functions search that list and fall back to the main layout. The
 * tests cover the default buses and channel numbering, the constructors, a table of selection
 * cases, and a process info that is filled in by hand and then asked to update its main layout.
 */
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Composites/IOConfigurationFunctions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korva::Audio::DSP;

namespace {

// Written as inputs x outputs, so "2x1" has two inputs. Given a process info, it shows the main
// layout and not the list.
std::string Layout(const IIOConfiguration& configuration)
{
  return std::to_string(configuration.GetInputsInfo().GetCount()) + "x" +
         std::to_string(configuration.GetOutputsInfo().GetCount());
}

TEST(CIOConfiguration, DefaultAndGivenBuses)
{
  const CIOConfiguration stereo(2, 2, "Stereo");
  ASSERT_EQ(stereo.GetInputBusesInfo().GetCount(), 1);
  EXPECT_STREQ(stereo.GetInputBusesInfo().GetAt(0)->GetName(), "Input");
  EXPECT_EQ(stereo.GetInputBusesInfo().GetAt(0)->GetChannelsCount(), 2);
  EXPECT_STREQ(stereo.GetOutputBusesInfo().GetAt(0)->GetName(), "Output");
  // A side without channels gets no default bus.
  const CIOConfiguration generator(0, 2, nullptr);
  EXPECT_EQ(generator.GetInputBusesInfo().GetCount(), 0);
  EXPECT_EQ(generator.GetOutputBusesInfo().GetCount(), 1);

  // The first channel of 7 is replaced by a running sum of the bus sizes: 0, then 2, then 2 + 1 =
  // 3. The sizes add up to the six inputs.
  const CBusInfo buses[3] = {CBusInfo("Main", 7, 2), CBusInfo("Side", 7, 1), CBusInfo("Aux", 7, 3)};
  const CIOConfiguration sideChain(6, 2, "Side chain", nullptr, nullptr, 3, 0, buses, nullptr);
  const std::vector<int> firstChannels = {0, 2, 3};
  for (int index = 0; index < 3; ++index)
    EXPECT_EQ(sideChain.GetInputBusesInfo().GetAt(index)->GetFirstChannel(), firstChannels[index]);
  EXPECT_STREQ(sideChain.GetInputBusesInfo().GetAt(1)->GetName(), "Side");
  EXPECT_EQ(sideChain.GetOutputBusesInfo().GetCount(), 1) << "no output buses given: the default one";

  const CIOConfiguration copy(sideChain);
  EXPECT_STREQ(copy.GetName(), "Side chain");
  EXPECT_EQ(copy.GetInputBusesInfo().GetAt(2)->GetChannelsCount(), 3);
  const CInputInfo names[2] = {CInputInfo("Left"), CInputInfo("Right")};
  const CIOConfiguration named(2, 0, "Named", names);
  EXPECT_STREQ(named.GetInputsInfo().GetAt(1)->GetName(), "Right");
}

TEST(CProcessInfo, Constructors)
{
  const CProcessInfo symmetric(2);
  EXPECT_STREQ(symmetric.GetName(), "Main");
  EXPECT_EQ(Layout(symmetric), "2x2");
  // A symmetric layout lists each size from 1 up to its count, so the entry for n channels stands
  // at index n - 1.
  ASSERT_EQ(symmetric.GetIOConfigurations().GetCount(), 2);
  EXPECT_EQ(Layout(*symmetric.GetIOConfigurations().GetAt(0)), "1x1");
  EXPECT_EQ(Layout(*symmetric.GetIOConfigurations().GetAt(1)), "2x2");
  EXPECT_STREQ(symmetric.GetIOConfigurations().GetAt(0)->GetName(), "");
  EXPECT_EQ(symmetric.GetDefaultIOConfigurationIndex(), -1);

  const CProcessInfo inputOnly(CProcessInfo::InputOnly{}, 2);
  EXPECT_EQ(Layout(*inputOnly.GetIOConfigurations().GetAt(1)), "2x0");
  EXPECT_EQ(inputOnly.GetOutputBusesInfo().GetCount(), 0);

  const CIOConfiguration list[2] = {CIOConfiguration(1, 2), CIOConfiguration(2, 1)};
  const CProcessInfo fromList(2, list, 1);
  // The main layout takes the largest input count and the largest output count separately, so it
  // is 2x2 although neither entry is.
  EXPECT_EQ(Layout(fromList), "2x2");
  EXPECT_EQ(fromList.GetInputBusesInfo().GetCount(), 0);
  EXPECT_EQ(fromList.GetDefaultIOConfigurationIndex(), 1);

  const CProcessInfo none(0);
  EXPECT_EQ(Layout(none), "0x0");
  EXPECT_EQ(none.GetIOConfigurations().GetCount(), 0);
  const CProcessInfo copy(fromList);
  EXPECT_EQ(Layout(*copy.GetIOConfigurations().GetAt(1)), "2x1");
  EXPECT_EQ(copy.GetDefaultIOConfigurationIndex(), 1);
}

TEST(IOConfigurationFunctions, FindBestConfigurationTable)
{
  const CProcessInfo symmetric(2);
  const CIOConfiguration wide[2] = {CIOConfiguration(2, 4), CIOConfiguration(2, 2)};
  const CProcessInfo wideInfo(2, wide, -1);
  const CProcessInfo empty(2, 2);
  struct CCase
  {
    const CProcessInfo* info;
    int inputs, outputs, inputBuses, outputBuses;
    int expected;
  };
  // An exact match wins, even behind a larger entry: 2x2 picks index 1 of wideInfo. Without one,
  // 1x2 takes the 2x2 layout and 2x3 takes 2x4. Requests beyond every entry, such as 3x3 or 2x5,
  // get the largest, as does -1x-1. An empty list gives -1, and asking for more buses than exist
  // does not rule an entry out.
  const CCase cases[] = {
      {&symmetric, 1, 1, 0, 0, 0}, {&symmetric, 2, 2, 0, 0, 1}, {&symmetric, -1, -1, 0, 0, 1},
      {&symmetric, 3, 3, 0, 0, 1}, {&symmetric, 1, 2, 0, 0, 1}, {&wideInfo, 2, 3, 0, 0, 0},
      {&wideInfo, 2, 5, 0, 0, 0},  {&wideInfo, 2, 2, 0, 0, 1},  {&empty, 2, 2, 0, 0, -1},
      {&symmetric, 1, 1, 1, 1, 0}, {&symmetric, 1, 1, 2, 0, 0},
  };
  for (const CCase& testCase : cases)
    EXPECT_EQ(FindBestIOConfiguration(*testCase.info, testCase.inputs, testCase.outputs, testCase.inputBuses,
                                      testCase.outputBuses),
              testCase.expected)
        << testCase.inputs << "x" << testCase.outputs;

  FilterInitRecord record;
  record.inputsCount = 5;
  record.outputsCount = -1;
  SelectIOConfiguration(empty, record);
  EXPECT_EQ(record.ioConfigurationIndex, -1);
  // With no list to choose from, the request of 5 is cut to the two inputs of the main layout.
  EXPECT_EQ(record.inputsCount, 2);
  EXPECT_EQ(record.outputsCount, -1) << "a negative count stays negative";
  // Starts from a fresh record, so nothing from the first selection carries over.
  record = FilterInitRecord{};
  record.inputsCount = 1;
  record.outputsCount = 1;
  SelectIOConfiguration(symmetric, record);
  EXPECT_EQ(record.ioConfigurationIndex, 0);

  // Compared by address: an index below 0 or past the end returns the process info itself, not a
  // copy.
  EXPECT_EQ(&GetIOConfigurationAt(symmetric, -1), static_cast<const IIOConfiguration*>(&symmetric));
  EXPECT_EQ(&GetIOConfigurationAt(symmetric, 2), static_cast<const IIOConfiguration*>(&symmetric));
  EXPECT_EQ(Layout(GetIOConfigurationAt(symmetric, 0)), "1x1");
}

TEST(IOConfigurationFunctions, BusesForChannels)
{
  const CBusInfo buses[2] = {CBusInfo("Main", 0, 2), CBusInfo("Side", 0, 1)};
  const CIOConfiguration configuration(3, 0, nullptr, nullptr, nullptr, 2, 0, buses, nullptr);
  const CIOConfiguration noBuses(0, 0, nullptr);
  struct CCase
  {
    const CIOConfiguration* configuration;
    int channels;
    int expected;
  };
  // Asking for more channels than the buses hold needs every bus there is.
  for (const CCase& testCase : {CCase{&configuration, 2, 1}, CCase{&configuration, 3, 2}, CCase{&configuration, 5, 2},
                                CCase{&configuration, 0, 1}, CCase{&noBuses, 0, 0}, CCase{&noBuses, 2, 0}})
    EXPECT_EQ(GetInputBusesCountForChannels(*testCase.configuration, testCase.channels), testCase.expected)
        << testCase.channels;
  const CProcessInfo stereo(2, 2);
  EXPECT_EQ(GetOutputBusesCountForChannels(stereo, 4), 1);

  CProcessInfo hosted;
  hosted.GetConfigurations().SetSize(2);
  // The entries are 3x0 and 2x6, so the largest counts come from different ones and the main
  // layout becomes 3x6.
  hosted.GetConfigurations().GetItem(0) = configuration;
  hosted.GetConfigurations().GetItem(1) = CIOConfiguration(2, 6, nullptr);
  hosted.UpdateMainChannelCounts();
  EXPECT_EQ(Layout(hosted), "3x6");
  hosted.UpdateMainBuses();
  // The main buses come from different entries as well: the two input buses from the first, the
  // six-channel output bus from the second.
  EXPECT_EQ(hosted.GetInputBusesInfo().GetCount(), 2);
  EXPECT_STREQ(hosted.GetInputBusesInfo().GetAt(1)->GetName(), "Side");
  EXPECT_EQ(hosted.GetOutputBusesInfo().GetAt(0)->GetChannelsCount(), 6);
  EXPECT_EQ(GetMaxInputBusesCount(hosted), 2);
  EXPECT_EQ(GetMaxOutputBusesCount(hosted), 1);
}

} // namespace

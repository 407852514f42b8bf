/*
 * Checks the descriptive record of a filter: fallback texts, change events and copying. A listener
 * counts the events while setters run, and the later copy checks build on the values those setters
 * left, so the order of the steps matters.
 */
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"

#include "Korva/Core/Events/TCommand.h"

#include <gtest/gtest.h>

using namespace Korva::Audio::DSP;

namespace {

struct CCounter
{
  int count = 0;
  void Count() { ++count; }
};

TEST(CFilterProductInfo, TextsCodesAndChangeEvents)
{
  CFilterProductInfo info("Maker", "Gain", "1.0", nullptr, nullptr, 13, nullptr);
  EXPECT_STREQ(info.GetShortName(), "Gain");
  EXPECT_STREQ(info.GetCopyright(), "");
  EXPECT_STREQ(info.GetDescription(), "");
  EXPECT_EQ(info.GetProductCode(), 13);

  CCounter counter;
  Korva::Core::TCommand<CCounter> command(&counter, &CCounter::Count);
  info.GetChangeEvent().AddListener(&command);
  info.SetMaker("Maker");
  EXPECT_EQ(counter.count, 0);
  info.SetMaker("Other");
  EXPECT_EQ(counter.count, 1);
  // The code is already 13, so this call stays silent; the step to 2 takes the count from 1 to 2.
  info.SetProductCode(13);
  info.SetProductCode(2);
  EXPECT_EQ(counter.count, 2);
  info.SetVersion(nullptr);
  EXPECT_STREQ(info.GetVersion(), "");

  CFilterProductInfo copy(info);
  EXPECT_STREQ(copy.GetShortName(), "Gain");
  copy.SetName("Renamed");
  EXPECT_STREQ(copy.GetShortName(), "Gain") << "the copy stored the name as its short name";
  EXPECT_EQ(copy.GetProductCode(), 2);

  const CFilterProductInfo same(info);
  info.CopyFrom(same);
  counter.count = 0;
  info.CopyFrom(same);
  EXPECT_EQ(counter.count, 1) << "a copy of an identical record fires once";
  // The command is destroyed before info, so it leaves the event first and no pointer to a dead
  // listener stays behind.
  info.GetChangeEvent().RemoveListener(&command);
}

} // namespace

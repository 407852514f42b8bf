// The control settings the editor copies and its settings pane resizes: a
// collection that grows keeps what its settings held.
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCSetting.h"

#include <gtest/gtest.h>

namespace Korva::Audio::Plugin {
namespace {

// Growing from 3 to 4 must carry the old settings over and give the new one default values;
// shrinking to 2 must leave the allocation alone.
TEST(MIDICCSettingsCollectionTest, GrowingKeepsTheSettingsAndShrinkingKeepsTheCapacity)
{
  COutputMIDICCSettings settings;
  EXPECT_EQ(settings.GetCount(), 0);
  settings.SetSize(3);
  for (int i = 0; i < 3; ++i)
  {
    // The values differ by index, so settings that changed places would show: index 2 holds
    // channel 3, number 12 and minimum 0.5.
    settings.GetAt(i)->SetChannel(i + 1);
    settings.GetAt(i)->SetNumber(10 + i);
    settings.GetAt(i)->SetMIDIEnabled(true);
    settings.GetAt(i)->SetMin(0.25 * i);
  }
  settings.SetSize(4);
  ASSERT_EQ(settings.GetCount(), 4);
  for (int i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(settings.GetAt(i)->GetChannel(), i + 1);
    EXPECT_EQ(settings.GetAt(i)->GetNumber(), 10 + i);
    EXPECT_TRUE(settings.GetAt(i)->IsMIDIEnabled());
    EXPECT_EQ(settings.GetAt(i)->GetMin(), 0.25 * i);
  }
  // A default-constructed setting supplies the expected channel, so the default is not repeated
  // here as a number.
  const CMIDICCSetting fresh;
  EXPECT_EQ(settings.GetAt(3)->GetChannel(), fresh.GetChannel());
  EXPECT_FALSE(settings.GetAt(3)->IsMIDIEnabled());
  EXPECT_FALSE(settings.GetAt(3)->IsAutomationEnabled());

  const int capacity = settings.GetItems().GetCapacity();
  // With false as second argument the count drops but the capacity stays. Index 1 survives and
  // still holds 10 + 1 = 11.
  settings.SetSize(2, false);
  EXPECT_EQ(settings.GetCount(), 2);
  EXPECT_EQ(settings.GetItems().GetCapacity(), capacity);
  EXPECT_EQ(settings.GetAt(1)->GetNumber(), 11);
}

} // namespace
} // namespace Korva::Audio::Plugin

/*
 * Checks the settings that tie a parameter or an action to a MIDI message: how numbers are brought
 * into range, when the change event fires, and how records go to XML and back. A bad record makes
 * the read answer failure, yet the fields that could be read are kept. Input and output settings
 * differ in the default of their automation flag, which shows when an older record without that
 * flag is read. The last test looks at the controller that holds a setting for each parameter.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "Korva/Audio/Plugin/MIDI/CMIDIActionTriggerSetting.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCSetting.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Common/Korva/Audio/Plugin/PluginTestSupport.h"

namespace Korva::Audio::Plugin {
namespace {

using Testing::CEventCounter;
using Testing::FromXml;
using Testing::ToXml;

TEST(CMIDICCSettingTest, NumbersAreClampedToTheTypesRange)
{
  struct SCase
  {
    IMIDICCSetting::EEventTrigger type;
    int32_t number;
    int32_t expected;
  };
  // The upper end depends on the type: 127 for a plain controller, 16383 = 127 * 128 + 127 for a
  // 14-bit number, 31 for the 14-bit controllers, whose low byte sits at number + 32, and 0 for
  // types that have no number.
  const SCase cases[] = {
      {IMIDICCSetting::kCC, 200, 127},     {IMIDICCSetting::kNRPN, 200, 200},  {IMIDICCSetting::kNRPN, 20000, 16383},
      {IMIDICCSetting::kCC14Bit, 100, 31}, {IMIDICCSetting::kPitchBend, 5, 0}, {IMIDICCSetting::kChannelTouch, 5, 0},
      {IMIDICCSetting::kCC, -5, 0},
  };
  for (const SCase& item : cases)
  {
    CMIDICCSetting setting;
    // The type has to go in first because the number is clamped against the type in force: 200 set
    // under kCC would already be cut to 127 before kNRPN could allow it.
    setting.SetType(item.type);
    setting.SetNumber(item.number);
    EXPECT_EQ(setting.GetNumber(), item.expected) << item.type << " " << item.number;
  }

  // Changing the type re-clamps the number already stored.
  CMIDICCSetting setting;
  setting.SetNumber(100);
  setting.SetType(IMIDICCSetting::kCC14Bit);
  EXPECT_EQ(setting.GetNumber(), 31);
  setting.SetType(IMIDICCSetting::kPitchBend);
  EXPECT_EQ(setting.GetNumber(), 0);
}

TEST(CMIDICCSettingTest, SettersFireOnlyOnAChange)
{
  CMIDICCSetting setting;
  CEventCounter changed(setting.GetChangedEvent());
  // These three write the values a new setting already holds, so no event is due.
  setting.SetChannel(0);
  setting.SetCurve(CMIDICCSetting::kDefaultCurve);
  setting.SetMin(0.0);
  EXPECT_EQ(changed.Count(), 0);
  // Four events follow: the channel, the maximum (so 1.0 is not its default) and both NaN writes.
  setting.SetChannel(3);
  setting.SetMax(1.0);
  setting.SetMax(NAN);
  setting.SetMax(NAN); // a NaN never equals the stored value
  EXPECT_EQ(changed.Count(), 4);
}

TEST(CMIDICCSettingTest, RoundTripsThroughXml)
{
  CInputMIDICCSetting written;
  written.SetType(IMIDICCSetting::kNRPN);
  written.SetChannel(12);
  written.SetNumber(9000);
  written.SetMIDIEnabled(true);
  written.SetAutomationEnabled(false);
  written.SetCurve(11);
  written.SetMin(-2.5);
  // A value this small and the negative minimum are compared exactly after the read, so the text
  // has to carry enough digits for the double to come back unchanged.
  written.SetMax(1e-7);
  const std::string xml = ToXml(written);
  EXPECT_NE(xml.find("curve=\"Exp2\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("type=\"NRPN\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("version=\"3\""), std::string::npos) << xml;

  CMIDICCSetting read;
  CEventCounter changed(read.GetChangedEvent());
  ASSERT_TRUE(FromXml(read, xml));
  // Many fields change in the read, yet the listener hears of it once and not once per field.
  EXPECT_EQ(changed.Count(), 1);
  EXPECT_EQ(read.GetType(), IMIDICCSetting::kNRPN);
  EXPECT_EQ(read.GetChannel(), 12);
  EXPECT_EQ(read.GetNumber(), 9000);
  EXPECT_TRUE(read.IsMIDIEnabled());
  EXPECT_FALSE(read.IsAutomationEnabled());
  EXPECT_EQ(read.GetCurve(), 11);
  EXPECT_EQ(read.GetMin(), -2.5);
  EXPECT_EQ(read.GetMax(), 1e-7);

  // The same record again changes nothing and fires nothing.
  ASSERT_TRUE(FromXml(read, xml));
  EXPECT_EQ(changed.Count(), 1);
  // The record was written by the input class and read by the plain one; equal text shows that the
  // class leaves no mark in it.
  EXPECT_EQ(ToXml(read), xml);
}

TEST(CMIDICCSettingTest, ReadsOlderVersions)
{
  // Version 2: "enabled" instead of the two flags; the automation flag takes
  // the setting's own default (true for inputs, false for outputs).
  const std::string version2 = "<Root channel=\"2\" version=\"2\" number=\"7\" enabled=\"1\" curve=\"Log\" "
                               "min=\"0\" max=\"1\" type=\"Note\"/>";
  CInputMIDICCSetting input;
  // Both objects start with the flag opposite to their default, so the checks show that the read
  // put the default back and not that the flag merely stayed.
  input.SetAutomationEnabled(false);
  EXPECT_TRUE(FromXml(input, version2));
  EXPECT_TRUE(input.IsMIDIEnabled());
  EXPECT_TRUE(input.IsAutomationEnabled());
  EXPECT_EQ(input.GetType(), IMIDICCSetting::kNote);
  EXPECT_EQ(input.GetCurve(), 5);
  CMIDICCSetting output;
  output.SetAutomationEnabled(true);
  EXPECT_TRUE(FromXml(output, version2));
  EXPECT_FALSE(output.IsAutomationEnabled());

  // No version: the type is not read and stays as it was.
  CMIDICCSetting old;
  // The record below does name a type, "PitchB". Had it been taken, the type would change and the
  // number 3 would be clamped to 0.
  old.SetType(IMIDICCSetting::kVelocity);
  EXPECT_TRUE(FromXml(old, "<Root channel=\"1\" number=\"3\" enabled=\"0\" curve=\"Linear\" min=\"0\" "
                           "max=\"1\" type=\"PitchB\"/>"));
  EXPECT_EQ(old.GetType(), IMIDICCSetting::kVelocity);
  EXPECT_EQ(old.GetNumber(), 3);
}

TEST(CMIDICCSettingTest, BadRecordsFailAndStayInRange)
{
  struct SCase
  {
    const char* xml;
    int32_t channel;
    int32_t number;
    int32_t curve;
  };
  const SCase cases[] = {
      // Unknown curve: "Linear" and failure.
      {"<Root channel=\"1\" version=\"3\" number=\"3\" midiEnabled=\"1\" automationEnabled=\"1\" curve=\"Wavy\" "
       "min=\"0\" max=\"1\" type=\"CC\"/>",
       1, 3, 6},
      // A channel past 16 would index past the 16-entry tables: refused.
      {"<Root channel=\"17\" version=\"3\" number=\"3\" midiEnabled=\"1\" automationEnabled=\"1\" curve=\"Exp\" "
       "min=\"0\" max=\"1\" type=\"CC\"/>",
       0, 3, 7},
      {"<Root channel=\"-1\" version=\"3\" number=\"3\" midiEnabled=\"1\" automationEnabled=\"1\" curve=\"Exp\" "
       "min=\"0\" max=\"1\" type=\"CC\"/>",
       0, 3, 7},
      // Missing "max": failure, the rest read.
      {"<Root channel=\"4\" version=\"3\" number=\"3\" midiEnabled=\"1\" automationEnabled=\"1\" curve=\"Exp\" "
       "min=\"0\" type=\"CC\"/>",
       4, 3, 7},
  };
  for (const SCase& item : cases)
  {
    CMIDICCSetting setting;
    // A bad attribute does not end the read: after channel 17 is refused and the channel stands at
    // 0, the number 3 and the curve 7 ("Exp") are still taken.
    EXPECT_FALSE(FromXml(setting, item.xml)) << item.xml;
    EXPECT_EQ(setting.GetChannel(), item.channel) << item.xml;
    EXPECT_EQ(setting.GetNumber(), item.number) << item.xml;
    EXPECT_EQ(setting.GetCurve(), item.curve) << item.xml;
  }

  // A number past the stored type's range is brought into it.
  CMIDICCSetting setting;
  // Unlike the channel, a number out of range is no failure: 9999 becomes 31 and the read
  // succeeds.
  EXPECT_TRUE(FromXml(setting, "<Root channel=\"1\" version=\"3\" number=\"9999\" midiEnabled=\"1\" "
                               "automationEnabled=\"1\" curve=\"Exp\" min=\"0\" max=\"1\" type=\"CC14Bit\"/>"));
  EXPECT_EQ(setting.GetNumber(), 31);
}

TEST(CMIDICCSettingTest, CurveOutsideTheTableIsNotWritten)
{
  CMIDICCSetting setting;
  // Curves are written by name, and 13 has none, so the whole attribute is left out.
  setting.SetCurve(13);
  EXPECT_EQ(ToXml(setting).find("curve"), std::string::npos);
}

TEST(CMIDICCSettingTest, CopiesKeepOrDropTheAutomationDefault)
{
  CInputMIDICCSetting input;
  input.SetNumber(9);
  CInputMIDICCSetting copy(input);
  // Through the bare interface the values are carried over, but not the input class's automation
  // default.
  CMIDICCSetting throughInterface(static_cast<const IMIDICCSetting&>(input));
  EXPECT_EQ(copy.GetNumber(), 9);
  EXPECT_EQ(throughInterface.GetNumber(), 9);
  // A version 2 record has no automation flag, so reading it brings out the default that each copy
  // carries.
  const char* oldRecord = "<Root channel=\"0\" version=\"2\" number=\"1\" enabled=\"0\" curve=\"Linear\" min=\"0\" "
                          "max=\"1\" type=\"CC\"/>";
  ASSERT_TRUE(FromXml(copy, oldRecord));
  ASSERT_TRUE(FromXml(throughInterface, oldRecord));
  EXPECT_TRUE(copy.IsAutomationEnabled());
  EXPECT_FALSE(throughInterface.IsAutomationEnabled());
}

TEST(CMIDIActionTriggerSettingTest, RoundTripsAndChecksItsRecord)
{
  CMIDIActionTriggerSetting written;
  written.SetType(IMIDIActionTriggerSetting::kNoteOn);
  written.SetChannel(16);
  written.SetNumber(60);
  written.SetMIDIEnabled(true);
  const std::string xml = ToXml(written);
  EXPECT_EQ(xml.find(" version=\"3"), std::string::npos);

  CMIDIActionTriggerSetting read;
  CEventCounter changed(read.GetChangedEvent());
  ASSERT_TRUE(FromXml(read, xml));
  EXPECT_EQ(read.GetType(), IMIDIActionTriggerSetting::kNoteOn);
  EXPECT_EQ(read.GetChannel(), 16);
  EXPECT_EQ(read.GetNumber(), 60);
  EXPECT_TRUE(read.IsMIDIEnabled());
  ASSERT_TRUE(FromXml(read, xml));
  // The second read of the same record adds no event, as with the controller settings.
  EXPECT_EQ(changed.Count(), 1);

  // In turn: a type that triggers do not have, a channel past 16, a number past 127 and a missing
  // flag. Whatever is wrong, the fields must end within their ranges and the type must be kCC.
  const char* bad[] = {
      "<Root channel=\"1\" number=\"2\" midiEnabled=\"1\" type=\"PitchB\"/>",
      "<Root channel=\"40\" number=\"2\" midiEnabled=\"1\" type=\"CC\"/>",
      "<Root channel=\"1\" number=\"300\" midiEnabled=\"1\" type=\"CC\"/>",
      "<Root channel=\"1\" number=\"2\" type=\"CC\"/>",
  };
  for (const char* text : bad)
  {
    CMIDIActionTriggerSetting trigger;
    EXPECT_FALSE(FromXml(trigger, text)) << text;
    EXPECT_GE(trigger.GetChannel(), 0);
    EXPECT_LE(trigger.GetChannel(), 16);
    EXPECT_LE(trigger.GetNumber(), 127);
    EXPECT_EQ(trigger.GetType(), IMIDIActionTriggerSetting::kCC);
  }
}

TEST(CMIDIControllerTest, HoldsOneSettingPerParameter)
{
  CMIDIController controller(4, 2);
  EXPECT_EQ(controller.GetInputCCSettings().GetCount(), 4);
  EXPECT_EQ(controller.GetOutputCCSettings().GetCount(), 2);
  // The last index of each list is looked at: input settings begin with automation on, output
  // settings with it off.
  EXPECT_TRUE(controller.GetInputCCSettings().GetAt(3)->IsAutomationEnabled());
  EXPECT_FALSE(controller.GetOutputCCSettings().GetAt(1)->IsAutomationEnabled());
  // The names come as one string split by semicolons, so a name that is added, renamed or moved
  // shows up here.
  EXPECT_STREQ(GetMIDICCTypeNames(),
               "CC;CC 14-bit;NRPN;Note Velocity;Note On/Off;Note;Aftertouch;Pitch Bend;Channel Pressure");
}

} // namespace
} // namespace Korva::Audio::Plugin

/*
 * Drives the VST2 host adapter against a scriptable test module, checking opening and closing,
 * shell iteration, the host callback, the extension handshake and state restoring. Tests write the
 * module's behaviour into `control.config`, normally before `Open()`, and afterwards read back
 * from `control.state` what the module saw. `Open()` works on the adapter the fixture holds, while
 * the config stays as set, so a second `Open()` in a test meets the same module settings. The
 * state tests then save into a memory record, disturb the live parameters and restore, which tells
 * a real restore from one that did nothing.
 */
#include "Common/Korva/Audio/VSTHost/VSTTestPlugin.h"

#include "Korva/Audio/VSTHost/State/CVSTPresetFile.h"
#include "Korva/Audio/VSTHost/Scanning/CVSTShellIterator.h"
#include "Korva/Audio/VSTHost/VSTExtension.h"
#include "Korva/Audio/VSTHost/VSTHostCallback.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace Korva::Audio::VSTHost {
namespace {

class CVSTPluginAdapterTest : public ::testing::Test, public Tests::CVST2TestPluginFixture
{};

TEST_F(CVSTPluginAdapterTest, OpensAndClosesWithProductInfo)
{
  control.config.isSynth = true;
  // The category says effect while the flag says synth, so the product code below shows which of
  // the two decides.
  control.config.category = VST2::kPlugCategEffect;
  CVSTPluginAdapter& adapter = Open();
  EXPECT_STREQ(adapter.GetProductInfo().GetName(), "Test Gain");
  EXPECT_STREQ(adapter.GetProductInfo().GetMaker(), "Korva Tests");
  EXPECT_EQ(adapter.GetProductInfo().GetProductCode(), 1); // the synth flag wins
  EXPECT_EQ(adapter.GetPresets().GetCount(), 2);
  EXPECT_STREQ(adapter.GetPresets().GetAt(1)->GetName(), "Program 1");
  EXPECT_EQ(control.state.instances, 1);
  // `this->` is needed because the local reference hides the fixture's member of the same name.
  // After the reset that reference dangles and must not be used.
  this->adapter.reset();
  EXPECT_EQ(control.state.instances, 0);
}

TEST_F(CVSTPluginAdapterTest, BadEntryAnswersOpenNothing)
{
  // These calls go to `OpenVSTPlugin` directly, since `Open()` returns a reference and could not
  // report a null result.
  control.config.returnNullEffect = true;
  EXPECT_EQ(OpenVSTPlugin(Tests::VST2TestPluginPath(), 0), nullptr);
  EXPECT_EQ(OpenVSTPlugin("/nonexistent/Plugin.so", 0), nullptr);
  control.config.returnNullEffect = false;
  // Negative counts from a module must come out as empty lists: -3 parameters and -1 programs both
  // give a count of 0.
  control.config.numParams = -3;
  control.config.numPrograms = -1;
  CVSTPluginAdapter& adapter = Open();
  EXPECT_EQ(adapter.GetAudioProcessor().GetParameters().GetCount(), 0);
  EXPECT_EQ(adapter.GetPresets().GetCount(), 0);
}

TEST_F(CVSTPluginAdapterTest, ShellIteratesItsSubPluginsAndOpensOneById)
{
  control.config.category = VST2::kPlugCategShell;
  control.config.shellIds[0] = 11;
  control.config.shellIds[1] = 12;
  std::vector<int32_t> ids;
  CVSTShellIterator shell(Tests::VST2TestPluginPath());
  for (shell.Start(); !shell.IsDone(); shell.Next())
    ids.push_back(shell.GetUniqueID());
  EXPECT_EQ(ids, (std::vector<int32_t>{11, 12}));
  EXPECT_STREQ(shell.GetVendor(), "Korva Tests");

  CVSTPluginAdapter& adapter = Open(12);
  EXPECT_EQ(control.state.currentIdDuringEntry, 12);
  EXPECT_EQ(adapter.GetEffect()->uniqueID, 12);
  // The id is an answer for the time of opening only: it was 12 during the module's entry and must
  // be back at 0 now, or a plug-in opened later could be told 12.
  EXPECT_EQ(GetVSTCurrentIdAnswer(), 0);
  EXPECT_EQ(control.state.sampleRateDuringEntry, 44100);
}

TEST_F(CVSTPluginAdapterTest, PlainModuleIteratesOneItemWithId0)
{
  CVSTShellIterator plugins(Tests::VST2TestPluginPath());
  plugins.Start();
  ASSERT_FALSE(plugins.IsDone());
  EXPECT_EQ(plugins.GetUniqueID(), 0);
  EXPECT_STREQ(plugins.GetName(), "Test Gain");
  plugins.Next();
  EXPECT_TRUE(plugins.IsDone());
  EXPECT_TRUE(VSTBundleHasUniqueID(Tests::VST2TestPluginPath(), 1234));
  EXPECT_FALSE(VSTBundleHasUniqueID(Tests::VST2TestPluginPath(), 99));
}

TEST_F(CVSTPluginAdapterTest, HostCallbackAnswers)
{
  CVSTPluginAdapter& adapter = Open();
  VST2::AEffect* effect = adapter.GetEffect();
  EXPECT_EQ(VSTHostCallback(effect, VST2::audioMasterVersion, 0, 0, nullptr, 0), 2400);
  // The block size answer has three sources: 1024 for an effect not yet initialized, 512 when no
  // effect is given, and the size passed to `Initialize`, here 256, afterwards.
  EXPECT_EQ(VSTHostCallback(effect, VST2::audioMasterGetBlockSize, 0, 0, nullptr, 0), 1024);
  EXPECT_EQ(VSTHostCallback(nullptr, VST2::audioMasterGetBlockSize, 0, 0, nullptr, 0), 512);
  Initialize(256, 48000.0);
  EXPECT_EQ(VSTHostCallback(effect, VST2::audioMasterGetSampleRate, 0, 0, nullptr, 0), 48000);
  EXPECT_EQ(VSTHostCallback(effect, VST2::audioMasterGetBlockSize, 0, 0, nullptr, 0), 256);
  char text[] = "receiveVstTimeInfo";
  EXPECT_EQ(VSTHostCallback(effect, VST2::audioMasterCanDo, 0, 0, text, 0), 0);
  char sizeWindow[] = "sizeWindow";
  EXPECT_EQ(VSTHostCallback(effect, VST2::audioMasterCanDo, 0, 0, sizeWindow, 0), 1);
  char vendor[64];
  // With no zero byte in the buffer beforehand, the checks below pass only if the callback wrote
  // the terminator itself and also cleared the last of the 64 bytes.
  std::memset(vendor, 'x', sizeof(vendor));
  VSTHostCallback(effect, VST2::audioMasterGetProductString, 0, 0, vendor, 0);
  EXPECT_STREQ(vendor, "Vantrel's VST Host");
  EXPECT_EQ(vendor[63], '\0');
  // Indexes from the plug-in are checked.
  EXPECT_EQ(VSTHostCallback(effect, VST2::audioMasterAutomate, 99, 0, nullptr, 0), 0);
  EXPECT_EQ(VSTHostCallback(effect, VST2::audioMasterBeginEdit, -1, 0, nullptr, 0), 0);
  EXPECT_EQ(VSTHostCallback(effect, 47, 0, 0, nullptr, 0), 0);
}

TEST_F(CVSTPluginAdapterTest, ExtensionHandshake)
{
  struct SCase
  {
    intptr_t answer;
    bool queryFails;
    int level;
  };
  // Only the exact tag counts as support; a plain 1 is treated like 0. The third case has the tag
  // but a failing query, which must fall back to level 0.
  const SCase cases[] = {{0, false, 0}, {1, false, 0}, {kVSTExtensionTag, true, 0}, {kVSTExtensionTag, false, 2}};
  for (const SCase& test : cases)
  {
    SCOPED_TRACE(test.level);
    control.config.extensionAnswer = test.answer;
    control.config.extensionQueryFails = test.queryFails;
    // Clears the call log so that the vendor calls counted below belong to this round alone.
    control.state.callCount = 0;
    CVSTPluginAdapter& adapter = Open();
    EXPECT_EQ(adapter.GetExtensionLevel(), test.level);
    EXPECT_EQ(adapter.GetStateLock() != nullptr, test.level > 0);
    int vendorCalls = CountCalls(VST2::effVendorSpecific);
    // No vendor call may go to a plug-in that did not answer with the tag. With the tag, a failing
    // query stops after 1 call and a working one leads to 2.
    EXPECT_EQ(vendorCalls, test.answer == kVSTExtensionTag ? (test.level > 0 ? 2 : 1) : 0);
  }
  // Relies on the last case above having left the tag and a working query in the config; with
  // another case last, this plug-in would open without the extension.
  control.config.extensionBypassed = 1;
  Open();
  EXPECT_TRUE(Processor().IsBypassed());
}

// Adds nothing to the fixture; it gives the state tests a suite name of their own.
class CVSTStateTest : public CVSTPluginAdapterTest
{};

TEST_F(CVSTStateTest, ParameterRecordRoundTripsAndAShorterOneChangesOnlyWhatItNames)
{
  CVSTPluginAdapter& adapter = Open();
  auto& params = adapter.GetAudioProcessor().GetParameters();
  params.GetAt(2)->SetValue(0.25);
  Serialization::CMemDataObject saved;
  ASSERT_TRUE(adapter.SerializeTo(saved));
  EXPECT_TRUE(saved.HasValue("p3"));
  EXPECT_FALSE(saved.HasValue("chunk"));

  params.GetAt(2)->SetValue(0.9);
  params.GetAt(3)->SetValue(0.8);
  // Keys count from zero, so "p3" is the parameter at index 3. The restore brings index 2 back
  // from 0.9 to 0.25, while index 3, no longer named, keeps 0.8.
  ASSERT_TRUE(saved.RemoveValue("p3"));
  EXPECT_TRUE(adapter.DeSerializeFrom(saved));
  EXPECT_FLOAT_EQ(static_cast<float>(params.GetAt(2)->GetValue()), 0.25f);
  EXPECT_FLOAT_EQ(static_cast<float>(params.GetAt(3)->GetValue()), 0.8f); // not reset to 0
}

TEST_F(CVSTStateTest, ARecordOfAnotherPluginChangesNothingNotEvenBypass)
{
  CVSTPluginAdapter& adapter = Open();
  Serialization::CMemDataObject record;
  record.WriteInt("version", 2);
  record.WriteBool("bypassed", true);
  // The id does not match the module's, so it has to be checked before any field is applied:
  // bypass stays off and parameter 0 stays at 0.5, not 0.1.
  record.WriteInt("uniqueID", 999);
  record.WriteDouble("p0", 0.1);
  EXPECT_FALSE(adapter.DeSerializeFrom(record));
  EXPECT_FALSE(adapter.GetAudioProcessor().IsBypassed());
  EXPECT_FLOAT_EQ(static_cast<float>(adapter.GetAudioProcessor().GetParameters().GetAt(0)->GetValue()), 0.5f);
}

TEST_F(CVSTStateTest, ChunkRecordIndexFollowsTheVersion)
{
  control.config.programChunks = true;
  CVSTPluginAdapter& adapter = Open();
  Serialization::CMemDataObject saved;
  ASSERT_TRUE(adapter.SerializeTo(saved));
  EXPECT_TRUE(saved.HasValue("chunk"));
  EXPECT_FALSE(saved.HasValue("p0"));
  EXPECT_TRUE(adapter.DeSerializeFrom(saved));
  EXPECT_EQ(control.state.lastChunkIndex, 0);
  // Only the version changes, the chunk bytes stay the same. VST2 uses index 0 for a whole bank
  // and 1 for a single program, so a version 1 record must be handed over as a program.
  saved.WriteInt("version", 1);
  EXPECT_TRUE(adapter.DeSerializeFrom(saved));
  EXPECT_EQ(control.state.lastChunkIndex, 1);
}

// Selecting a program loads its stored patch over the parameters, as
// amsynth's does: a restored state selects the saved program first, so the
// chunk's sound (not the program's) is what plays afterwards, in a fresh
// instance as in the same one.
TEST_F(CVSTStateTest, TheSavedSoundWinsOverTheSavedProgramsStoredPatch)
{
  control.config.programChunks = true;
  CVSTPluginAdapter& adapter = Open();
  // Selects program 1 rather than the first, so that the program check on the fresh instance
  // cannot pass by default.
  ASSERT_TRUE(adapter.GetPresets().GetAt(1)->Load());
  auto* changed = adapter.GetAudioProcessor().GetParameters().GetAt(0);
  changed->SetValue(0.25);
  Serialization::CMemDataObject saved;
  ASSERT_TRUE(adapter.SerializeTo(saved));
  // Moves the parameter away from the saved 0.25, so a restore that did nothing would show 0.9.
  changed->SetValue(0.9);
  ASSERT_TRUE(adapter.DeSerializeFrom(saved));
  EXPECT_FLOAT_EQ(static_cast<float>(changed->GetValue()), 0.25f) << "same instance";

  CVSTPluginAdapter& fresh = Open();
  ASSERT_TRUE(fresh.DeSerializeFrom(saved));
  // Asks the plug-in itself for its current program: the restore must have selected program 1 and
  // still ended with the chunk's 0.25.
  EXPECT_EQ(fresh.GetEffect()->dispatcher(fresh.GetEffect(), VST2::effGetProgram, 0, 0, nullptr, 0.0f), 1);
  EXPECT_FLOAT_EQ(static_cast<float>(fresh.GetAudioProcessor().GetParameters().GetAt(0)->GetValue()), 0.25f)
      << "fresh instance";
}

// A plug-in that reads its chunk as a text (strlen, as amsynth does) finds
// it ended by a zero byte outside the size it is given, whichever road the
// chunk takes: a state record or a preset file's program or bank. Without
// the zero, the read runs past the chunk (AddressSanitizer's builds stop
// there).
TEST_F(CVSTStateTest, AChunkReadAsATextEndsWithAZeroOutsideItsSize)
{
  control.config.programChunks = true;
  CVSTPluginAdapter& adapter = Open();
  control.state.chunkIsText = true;
  const char text[] = "volume=0.5;cutoff=1200"; // no zero inside
  // 22 bytes, leaving out the literal's own terminator, so none of the roads below is handed a
  // zero byte along with the text.
  const size_t size = std::strlen(text);
  struct SCase
  {
    const char* road;
    std::function<void()> hand;
  };
  const SCase cases[] = {
      {"state record",
       [&] {
         Serialization::CMemDataObject record;
         record.WriteInt("version", 2);
         record.WriteInt("uniqueID", adapter.GetEffect()->uniqueID);
         record.WriteBool("bypassed", false);
         record.WriteData("chunk", text, size);
         EXPECT_TRUE(adapter.DeSerializeFrom(record));
       }},
      {"program file",
       [&] {
         SVSTPreset preset;
         preset.kind = EVSTPresetKind::kChunkProgram;
         preset.uniqueID = adapter.GetEffect()->uniqueID;
         preset.chunk.assign(text, text + size);
         EXPECT_TRUE(CVSTPresetFile(adapter.GetEffect()).Apply(preset));
       }},
      {"bank file",
       [&] {
         SVSTPreset preset;
         preset.kind = EVSTPresetKind::kChunkBank;
         preset.uniqueID = adapter.GetEffect()->uniqueID;
         preset.chunk.assign(text, text + size);
         EXPECT_TRUE(CVSTPresetFile(adapter.GetEffect()).Apply(preset));
       }},
  };
  for (const SCase& test : cases)
  {
    // Reset for each road, so that a length left by the previous one cannot pass for this one's.
    control.state.lastChunkTextLength = -1;
    test.hand();
    EXPECT_EQ(control.state.lastChunkSize, static_cast<int>(size)) << test.road << ": the size given is the chunk's";
    // Both values must be 22: a size of 23 would mean the zero was counted as part of the chunk, a
    // longer text that the read went past its end.
    EXPECT_EQ(control.state.lastChunkTextLength, static_cast<int>(size)) << test.road;
  }
}

} // namespace
} // namespace Korva::Audio::VSTHost

/*
 * Runs CPluginStateDocument against an owner that records the calls it gets. The fixture supplies
 * parameters and MIDI objects, so a read shows both in the owner's call list and in the values
 * left behind. Each table case first sets a known value, parses a short XML text and compares what
 * the read changed. Writing is checked by looking up entries in the written XML object under two
 * contexts.
 */
#include "Common/Korva/Audio/Plugin/CFakePluginCore.h"
#include "Common/Korva/Audio/Plugin/PluginTestSupport.h"

#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIInputHandler.h"
#include "Korva/Audio/Plugin/State/CPluginStateDocument.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/DataModel/CObjectInfo.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyDelayLoadHandler.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::Plugin {
namespace {

// The owner's side, recorded: the calls that frame a read, and a model and
// an editor that only say whether their entries were read.
class CRecordingOwner : public IPluginStateOwner
{
public:
  void BeginStateRead() override { calls.push_back("BeginStateRead"); }
  void BeginStateChange() override { calls.push_back("BeginStateChange"); }
  void BeginLoadCaptures() override { calls.push_back("BeginLoadCaptures"); }
  void EndStateChange() override { calls.push_back("EndStateChange"); }
  // The outcome is part of the recorded text, so comparing the list of calls also checks the flag
  // the read ended with.
  void EndStateRead(bool applied) override { calls.push_back(applied ? "EndStateRead applied" : "EndStateRead refused"); }
  CParams* GetInputParams() override { return params; }
  void ResetInputsToDefaults() override { calls.push_back("ResetInputsToDefaults"); }
  void ResetPrivateParams() override {}
  std::string GetProgramName() const override { return programName; }
  void SetProgramName(const char* name) override { programName = name; }
  bool GetMIDIInputDefault() const override { return true; }
  void SetMIDIInputDefault(bool) override {}
  bool GetMIDIOutputDefault() const override { return true; }
  void SetMIDIOutputDefault(bool) override {}
  void CopyInputCCDefaults() override {}
  void CopyOutputCCDefaults() override {}
  bool GetCycleInBank() const override { return false; }
  void SetCycleInBank(bool) override {}
  bool GetDefaultProgramChangeChannel(int& channel) const override
  {
    // The channel is filled in even when the answer is false, so the case that expects 9 rather
    // than 5 shows that the return value decides, not the number.
    channel = defaultChannel;
    return givesDefaultChannel;
  }
  bool IsIOConfigurationSelectable() const override { return false; }
  int GetSelectedIOConfiguration() const override { return -1; }
  bool SetSelectedIOConfiguration(int) override { return false; }
  IModelObjectProvider* GetModelObjectProvider() const override { return nullptr; }
  DSP::AudioInitSettings GetAudioInitSettings() const override { return {}; }
  bool LooksForLegacyFactoryPresets() const override { return false; }
  bool WriteDSPState(Serialization::IWriteDataStream&, const char*) const override { return true; }
  void ReadDSPState(const Serialization::IReadDataStream&, const char*) override {}
  bool WriteModelState(Serialization::IWriteDataStream& stream, const char* key) const override
  {
    calls.push_back("WriteModelState");
    return stream.WriteInt(key, 1);
  }
  void ReadModelState(const Serialization::IReadDataStream&, const char*) override { calls.push_back("ReadModelState"); }
  bool WriteEditorState(Serialization::IWriteDataStream&, const char*) const override { return true; }
  void ReadEditorState(const Serialization::IReadDataStream&, const char*) override {}

  CParams* params = nullptr;
  std::string programName = "Init";
  int defaultChannel = 5;
  bool givesDefaultChannel = true;
  // Mutable because WriteModelState is const and still records its call. Reads append to the same
  // list, so a test clears it before the part it compares.
  mutable std::vector<std::string> calls;
};

struct PluginStateDocumentFixture : ::testing::Test
{
  PluginStateDocumentFixture()
  {
    // Makes one parameter for each input the core describes, with its own copy of that description
    // and the transfer's lock shared by all. This body runs after document is built, which reaches
    // the parameters later through owner.
    for (int i = 0; i < core.GetInputParamsInfo().GetCount(); ++i)
    {
      auto param = std::make_unique<DataModel::Objects::CMTCaptureParam>(&transfer.GetLock());
      param->GetWritableInfo() = DataModel::Objects::CParamInfo(*core.GetInputParamsInfo().GetAt(i));
      params.items.push_back(std::move(param));
    }
    owner.params = &params;
  }

  double Param(int index) { return params.GetAt(index)->GetValue(); }
  std::unique_ptr<Serialization::CXmlDataObject> Parse(const char* text)
  {
    auto document = std::make_unique<Serialization::CXmlDataObject>("Preset");
    EXPECT_TRUE(document->LoadFromString(text, std::strlen(text))) << text;
    return document;
  }

  // The order of the members matters: transfer is built from core, the elements of params are
  // given transfer's lock, and document is built from most of the others and so comes last.
  // Destruction runs the other way, so document goes first.
  Testing::CFakePluginCore core{2, 2, 0, false};
  CParameterTransfer transfer{core, 16};
  Containers::TPointersVectorView<IPluginStateOwner::CParam, std::unique_ptr<DataModel::Objects::CMTCaptureParam>>
      params;
  CParameterTransfer::CPrivateParams privateParams;
  CPluginStateDocument::CStringFactories strings;
  CPluginStateDocument::CCurveFactories curves;
  CPluginStateDocument::CSurfaceFactories surfaces;
  CPluginStateDocument::CCustomPropertyFactories customProperties;
  CPluginStateDocument::CDelayLoadHandlers delayLoadHandlers;
  CMIDIController midiController{2, 0};
  DataModel::CObjectInfo midiControllerInfo;
  CMIDIInputHandler midiHandler{midiController, 2, 0};
  CRecordingOwner owner;
  CPluginStateDocument document{
      owner,
      {transfer, core.GetInputParamsInfo(), privateParams, strings, curves, surfaces, customProperties,
       delayLoadHandlers, midiController, midiControllerInfo, midiHandler, core.GetOutputParamsInfo(), nullptr}};
};

// A sound document is applied inside one state change, the model's entry
// after it; one that proves corrupt half-way is undone from a snapshot that
// leaves the model out, and neither the model nor the listeners hear of it.
TEST_F(PluginStateDocumentFixture, ReadsInOneStateChangeAndUndoesACorruptDocument)
{
  struct SCase
  {
    const char* text;
    bool applied;
    double p0;
    std::vector<std::string> calls;
  };
  const std::vector<std::string> applied = {"BeginStateRead", "BeginStateChange",   "BeginLoadCaptures",
                                            "EndStateChange", "ReadModelState", "EndStateRead applied"};
  // Only one BeginStateChange is expected although a refused read also puts values back: the undo
  // opens no second change.
  const std::vector<std::string> refused = {"BeginStateRead", "BeginStateChange", "BeginLoadCaptures",
                                            "EndStateChange", "EndStateRead refused"};
  // In the second case p0 is valid and p1 is not a number, so the 0.75 expected for p0 shows that
  // a value ahead of the bad one does not stick. In the third the version itself is not a number,
  // yet the same frame of calls is expected.
  const SCase cases[] = {
      {R"(<Preset version="4"><inputParams count="2" p0="0.25" p1="0.5"/></Preset>)", true, 0.25, applied},
      {R"(<Preset version="4"><inputParams count="2" p0="0.25" p1="loud"/></Preset>)", false, 0.75, refused},
      {R"(<Preset version="four"/>)", false, 0.75, refused},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.text);
    // Value and call list are reset for each case: the first leaves p0 at 0.25 and six calls,
    // which would otherwise carry over into the next.
    params.GetAt(0)->SetValue(0.75);
    owner.calls.clear();
    EXPECT_EQ(document.Read(*Parse(c.text)), c.applied);
    EXPECT_DOUBLE_EQ(Param(0), c.p0);
    EXPECT_EQ(owner.calls, c.calls);
  }
}

// A preset carries neither the program name, nor the current preset's path,
// nor the MIDI program-change settings; a project state carries them all.
TEST_F(PluginStateDocumentFixture, APresetLeavesOutWhatBelongsToTheProject)
{
  for (const char* context : {"Preset", "Project"})
  {
    SCOPED_TRACE(context);
    Containers::CNamedAttributes attributes;
    attributes.SetValue("ApplicativeContext", context);
    Serialization::CXmlDataObject written("Preset");
    written.SetContext(&attributes);
    ASSERT_TRUE(document.Write(written));
    // Doubles as the expected result of the reads below, which answer true only when the entry is
    // there.
    const bool project = std::strcmp(context, "Project") == 0;
    int version = 0;
    EXPECT_TRUE(written.ReadInt("version", version));
    EXPECT_EQ(version, CPluginStateDocument::kVersion);
    // Starts as null so that delete[] is harmless for a preset, where no name is read. For a
    // project the caller has to free the buffer.
    char* name = nullptr;
    EXPECT_EQ(written.ReadString("progName", name), project);
    delete[] name;
    int channel = 0;
    EXPECT_EQ(written.ReadInt("MIDIProgramChangeChannel", channel), project);
    EXPECT_EQ(written.ReadInt("currentPresetFileRoot", channel), project);
  }
}

// A full document without a program-change channel gives the owner's
// default, unless the owner keeps its own; one out of range changes nothing.
TEST_F(PluginStateDocumentFixture, TheProgramChangeChannelOfAFullDocument)
{
  struct SCase
  {
    const char* text;
    bool givesDefault;
    int channel;
  };
  // Each case starts from 9, so 9 means untouched and 5 means the owner's default. Channel 40 lies
  // beyond the 16 MIDI channels; it expects 9 although the owner offers 5, so a bad number is not
  // treated like a missing one.
  const SCase cases[] = {
      {R"(<Preset version="4"/>)", true, 5},
      {R"(<Preset version="4"/>)", false, 9},
      {R"(<Preset version="4" MIDIProgramChangeChannel="3"/>)", true, 3},
      {R"(<Preset version="4" MIDIProgramChangeChannel="40"/>)", true, 9},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.text);
    midiHandler.SetProgramChangeChannel(9);
    owner.givesDefaultChannel = c.givesDefault;
    // The read succeeds in all four cases: a channel out of range is passed over and does not make
    // the document corrupt.
    EXPECT_TRUE(document.Read(*Parse(c.text)));
    EXPECT_EQ(midiHandler.GetProgramChangeChannel(), c.channel);
  }
}

} // namespace
} // namespace Korva::Audio::Plugin

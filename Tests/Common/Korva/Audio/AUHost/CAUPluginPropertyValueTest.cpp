// The AU host over our own AU effect module, registered in the stand-in
// list of components: instantiation and names, processing through the
// unit, the value's state saved and restored like any hosted plug-in, a
// unit that is not installed, and the unit in a cell of the grid.
#include "Korva/Audio/AUHost/CAUPendingLoad.h"
#include "AUHostTestSupport.h"
#include "Korva/Audio/AUHost/CAUPluginAdapter.h"
#include "Korva/Audio/AUHost/CAUPluginPropertyValue.h"
#include "Korva/Audio/AUHost/CAUPluginPropertyValueFactory.h"
#include "Korva/Audio/AUHost/CAUPresetFile.h"
#include "Korva/System/Files/IFileLoader.h"
#include "Korva/System/Files/IFileSaver.h"
#include "Support/CRecordingPluginHostDialogs.h"
#include "Support/TestFolder.h"
#include "Korva/Audio/DSP/Composites/CProcessorIOMap.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/DataModel/Objects/Params/EParamType.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Platform/AudioUnit/AUEvents.h"
#include "Platform/AudioUnit/AudioComponents.h"
#include "Products/Trellion/CTestGrid.h"
#include "Products/Trellion/TrellionLayout.h"
#include "Support/TestAudioStreams.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {
using namespace Korva::Audio::AUHost;
using namespace AU;

// Registration and lookup both use this description, so the two cannot drift apart. Its codes come
// back in the text id "vtrl-aufx-1kh1".
AudioComponentDescription EffectDescription()
{
  AudioComponentDescription description;
  description.componentType = kAudioUnitType_Effect;
  description.componentSubType = FourCC("1kh1");
  description.componentManufacturer = FourCC("vtrl");
  return description;
}

// Our effect module, loaded once and registered as an installed component.
class CInstalledEffect : public ::testing::Environment
{
public:
  // GoogleTest runs this before the first test. The entry point must be found before Install,
  // which registers whatever m_entry holds.
  void SetUp() override
  {
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a test. RTLD_LOCAL
    // keeps the module's symbols out of later lookups by other libraries, so the entry is reached
    // through dlsym and this handle.
    m_module = dlopen(KORVA_AU_EFFECT_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(m_module, nullptr) << dlerror();
    m_entry = reinterpret_cast<AudioComponentFactoryFunction>(dlsym(m_module, "AudioUnitPlugFactoryEntry"));
    ASSERT_NE(m_entry, nullptr);
    Install();
  }
  // Static, like Uninstall, so that a test can take the unit off the list and put it back without
  // the environment object. The part of the name before the colon becomes the maker, the rest the
  // plug-in's name.
  static void Install() { AudioComponentRegister(EffectDescription(), "Vantrel Audio: VT Trellion", m_entry); }
  static void Uninstall() { AudioComponentUnregisterFactory(m_entry); }
  void TearDown() override
  {
    AudioComponentUnregisterFactory(m_entry);
    // The module stays loaded: the process may still hold its statics.
  }

private:
  void* m_module = nullptr;
  // Null until SetUp has run, so Install and Uninstall have a meaning within tests but not during
  // static initialization.
  static inline AudioComponentFactoryFunction m_entry = nullptr;
};
// Runs as a static initializer, so the environment is known before the tests start. GoogleTest
// takes ownership of the object, hence no delete.
const auto* const kInstalled = ::testing::AddGlobalTestEnvironment(new CInstalledEffect);

TEST(AUHostNames, ComponentIdsStateKeysAndNameSplits)
{
  AudioComponentDescription description;
  description.componentType = FourCC("aufx");
  description.componentManufacturer = FourCC("acme");
  description.componentSubType = FourCC("dely");
  EXPECT_EQ(CAUPluginPropertyValue::ComponentTextId(description), "acme-aufx-dely");
  // The key writes each code as a decimal number, in the order type, manufacturer, subtype: "aufx"
  // is 0x61756678 = 1635083896. The text id puts the manufacturer first instead. Saved states may
  // be looked up by such keys, so the order matters.
  EXPECT_EQ(CAUPluginPropertyValue::StateKey(description), "plugin1635083896_1633906021_1684368505");
  description.componentSubType = 0x64650000; // "de" and two zero bytes
  // Zero bytes at the end of a code are left out of the text id, so no null characters get into
  // the string.
  EXPECT_EQ(CAUPluginPropertyValue::ComponentTextId(description), "acme-aufx-de");
  std::string name;
  std::string maker;
  // The split is at the colon and the spaces on both sides of it are trimmed.
  SplitComponentName("Vantrel Audio :  VT Trellion", name, maker);
  EXPECT_EQ(maker, "Vantrel Audio");
  EXPECT_EQ(name, "VT Trellion");
  // With nothing before the colon there is no maker, and the whole text, colon included, stays the
  // name. The strings are reused on purpose: maker must be emptied, not left at "Vantrel Audio".
  SplitComponentName(":odd", name, maker);
  EXPECT_EQ(name, ":odd");
  EXPECT_EQ(maker, "");
}

TEST(CAUPluginsIterator, ListsTheRegisteredAudioUnitsAndTheirFactoriesMakeValues)
{
  // A component of another kind in the list is not an Audio Unit.
  AudioComponentDescription other;
  other.componentType = FourCC("xxxx");
  // Kept in a variable because the same function address is needed again to unregister it.
  const auto notAUnit = [](const AudioComponentDescription*) -> AudioComponentPlugInInterface* { return nullptr; };
  AudioComponentRegister(other, "Someone: Codec", notAUnit);
  CAUPluginsIterator iterator;
  std::vector<std::string> found;
  std::unique_ptr<Korva::Audio::PluginHost::IAudioPluginPropertyValueFactory> ours;
  for (iterator.Start(); !iterator.IsDone(); iterator.Next())
  {
    found.push_back(iterator.GetCurrent()->GetId());
    // The clone belongs to the test and is used after the iterator has moved on.
    if (found.back() == "vtrl-aufx-1kh1")
      ours.reset(iterator.GetCurrent()->Clone());
  }
  // Unregistered before the first check, so a failed assertion cannot leave the codec in the list
  // for later tests.
  AudioComponentUnregisterFactory(notAUnit);
  // Other tests install bundles into the list too: ours is there, the
  // codec is not.
  EXPECT_EQ(std::count(found.begin(), found.end(), "vtrl-aufx-1kh1"), 1);
  EXPECT_EQ(std::count_if(found.begin(), found.end(), [](const std::string& id) { return id.find("xxxx") != std::string::npos; }), 0);
  ASSERT_NE(ours, nullptr);
  EXPECT_STREQ(ours->GetVendor(), "Vantrel Audio");
  EXPECT_STREQ(ours->GetName(), "VT Trellion");
  EXPECT_EQ(ours->GetPath(), nullptr);
  // With true the value comes with its unit opened; with false, below, it knows the plug-in's name
  // but holds no plug-in.
  std::unique_ptr<Korva::Audio::PluginHost::IAudioPluginPropertyValue> loaded(ours->CreatePropertyValue(true));
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(loaded->GetPlugin(), nullptr);
  std::unique_ptr<Korva::Audio::PluginHost::IAudioPluginPropertyValue> named(ours->CreatePropertyValue(false));
  EXPECT_EQ(named->GetPlugin(), nullptr);
  EXPECT_STREQ(named->GetPluginName(), "VT Trellion");
}

TEST(CAUPluginAdapter, OpensTheRegisteredUnitAndProcessesThroughIt)
{
  std::unique_ptr<CAUPluginAdapter> adapter = InstantiateAudioUnit(EffectDescription());
  ASSERT_NE(adapter, nullptr);
  EXPECT_STREQ(adapter->GetProductInfo().GetName(), "VT Trellion");
  EXPECT_STREQ(adapter->GetProductInfo().GetMaker(), "Vantrel Audio");
  EXPECT_EQ(adapter->GetProductInfo().GetProductCode(), 0);
  EXPECT_STREQ(adapter->GetTypeName(), "AU");
  auto& processor = adapter->GetAudioProcessor();
  // The unit's channel list: 1 to 8 equal and mono to stereo.
  EXPECT_GE(processor.GetProcessInfo().GetIOConfigurations().GetCount(), 9);

  Korva::Testing::CTestAudioStreams out(2, 64);
  Testing::RenderQuarterThrough(processor, out);
  EXPECT_FLOAT_EQ(out.Streams().GetAt(0)->GetReadData()[63], 0.25f);
  EXPECT_FLOAT_EQ(out.Streams().GetAt(1)->GetReadData()[0], 0.25f);
  // A description with no codes matches no component, and the answer is a null adapter.
  EXPECT_EQ(InstantiateAudioUnit(AudioComponentDescription{}), nullptr);

  // A block four times the maximum is rendered whole, in slices.
  Korva::Testing::CTestAudioStreams longIn(2, 256);
  Korva::Testing::CTestAudioStreams longOut(2, 256);
  // The step at 128 falls on the border between the second and third slices of 64. A slice reading
  // from the wrong offset would therefore bring the wrong level to one of the samples checked: 100
  // in the second slice, 200 and 255 in the fourth.
  longIn.Fill([](int, int k) { return k < 128 ? 0.25f : 0.5f; });
  // A value the input never has, so a slice that was left out shows as 9.
  longOut.Fill([](int, int) { return 9.0f; });
  Korva::Audio::DSP::FilterProcessRecord record;
  record.inputs = &longIn.Streams();
  record.outputs = &longOut.Streams();
  record.samplesCount = 256;
  processor.Process(record);
  EXPECT_FLOAT_EQ(longOut.Streams().GetAt(0)->GetReadData()[100], 0.25f);
  EXPECT_FLOAT_EQ(longOut.Streams().GetAt(0)->GetReadData()[255], 0.5f);
  EXPECT_FLOAT_EQ(longOut.Streams().GetAt(1)->GetReadData()[200], 0.5f);
}

TEST(CAUPluginAdapter, TheUnitsParametersAreTheSystemsAndFollowItsState)
{
  auto adapter = InstantiateAudioUnit(EffectDescription());
  ASSERT_NE(adapter, nullptr);
  auto& params = adapter->GetAudioProcessor().GetParameters();
  ASSERT_GT(params.GetCount(), 1);
  EXPECT_STREQ(params.GetAt(0)->GetInfo().GetName(), "Bypass");
  EXPECT_EQ(params.GetAt(0)->GetInfo().GetType(), Korva::DataModel::Objects::kBoolean);
  // The system's value reaches the unit.
  params.GetAt(0)->SetValue(1.0);
  float value = 0.0f;
  // Read from the unit itself, as the parameter object would answer 1 even if the value had gone
  // no further.
  ASSERT_EQ(adapter->GetUnit().GetParameter(0, kAudioUnitScope_Global, 0, value), noErr);
  EXPECT_EQ(value, 1.0f);
  // A state read into the unit comes back into the parameters.
  Korva::Serialization::CMemDataObject saved;
  ASSERT_TRUE(adapter->SerializeTo(saved));
  auto other = InstantiateAudioUnit(EffectDescription());
  // A new unit starts at 0, so the 1 found after reading the state can have come from nowhere
  // else.
  EXPECT_EQ(other->GetAudioProcessor().GetParameters().GetAt(0)->GetValue(), 0.0);
  ASSERT_TRUE(other->DeSerializeFrom(saved));
  EXPECT_EQ(other->GetAudioProcessor().GetParameters().GetAt(0)->GetValue(), 1.0);
}

TEST(CAUPluginAdapter, TheUnitsOwnChangesAndGesturesReachTheParameters)
{
  auto adapter = InstantiateAudioUnit(EffectDescription());
  ASSERT_NE(adapter, nullptr);
  auto& bypass = *adapter->GetAudioProcessor().GetParameters().GetAt(0);
  // Events name their unit by this handle, which is how the adapter tells its own from others.
  const AudioUnit handle = adapter->GetUnit().GetHandle();
  // The unit's own view moves its parameter and tells the toolbox.
  ASSERT_EQ(AudioUnitSetParameter(handle, 0, kAudioUnitScope_Global, 0, 1.0f, 0), noErr);
  // The event says which parameter changed but carries no value. The unit has to be set first,
  // since the host reads the new value from it when the event arrives.
  AudioUnitEvent event;
  event.mParameter = {handle, 0, kAudioUnitScope_Global, 0};
  event.mEventType = kAudioUnitEvent_BeginParameterChangeGesture;
  AUEventListenerNotify(event);
  // The parameter counts as captured from the begin event to the end event, with the value change
  // in between.
  EXPECT_TRUE(bypass.IsCapturing());
  event.mEventType = kAudioUnitEvent_ParameterValueChange;
  AUEventListenerNotify(event);
  EXPECT_EQ(bypass.GetValue(), 1.0);
  event.mEventType = kAudioUnitEvent_EndParameterChangeGesture;
  AUEventListenerNotify(event);
  EXPECT_FALSE(bypass.IsCapturing());
  // Another unit's events change nothing here.
  auto other = InstantiateAudioUnit(EffectDescription());
  ASSERT_EQ(AudioUnitSetParameter(other->GetUnit().GetHandle(), 0, kAudioUnitScope_Global, 0, 0.0f, 0), noErr);
  event.mParameter.mAudioUnit = other->GetUnit().GetHandle();
  AUEventListenerNotify(event);
  EXPECT_EQ(bypass.GetValue(), 1.0);
}

TEST(CAUPluginAdapter, StateRoundTripsAndAnotherUnitsStateIsRefused)
{
  auto adapter = InstantiateAudioUnit(EffectDescription());
  ASSERT_NE(adapter, nullptr);
  adapter->GetAudioProcessor().SetBypass(true);
  Korva::Serialization::CMemDataObject saved;
  ASSERT_TRUE(adapter->SerializeTo(saved));
  auto other = InstantiateAudioUnit(EffectDescription());
  // Makes sure that the bypass found later comes from the state and is not how a new unit starts.
  ASSERT_FALSE(other->GetAudioProcessor().IsBypassed());
  ASSERT_TRUE(other->DeSerializeFrom(saved));
  EXPECT_TRUE(other->GetAudioProcessor().IsBypassed());

  // A copy with one field changed: the chunk is still good, so the refusal rests on the subtype
  // alone.
  Korva::Serialization::CMemDataObject foreign(saved);
  (void)foreign.WriteInt("auId.subType", 7);
  EXPECT_FALSE(other->DeSerializeFrom(foreign));
  Korva::Serialization::CMemDataObject junk(saved);
  // Here the ids still match and the chunk is what cannot be read. sizeof counts the closing zero,
  // so 17 bytes are written.
  const char bytes[] = "not a dictionary";
  (void)junk.WriteData("chunk", bytes, sizeof(bytes));
  EXPECT_FALSE(other->DeSerializeFrom(junk));
}

TEST(CAUPresetFile, SavingThenLoadingRestoresTheUnitAndJunkIsRefused)
{
  Korva::Testing::CTestFolder folder;
  const std::string path = folder.GetPath() + "/preset.aupreset";
  auto adapter = InstantiateAudioUnit(EffectDescription());
  ASSERT_NE(adapter, nullptr);
  EXPECT_STREQ(adapter->GetPresetSaver()->GetFileFilter(), "*.aupreset");
  // Moved off its starting value of 0, or the check after loading would pass without a preset
  // having been read.
  adapter->GetAudioProcessor().GetParameters().GetAt(0)->SetValue(1.0);
  ASSERT_TRUE(adapter->GetPresetSaver()->SaveFile(path.c_str()));
  auto other = InstantiateAudioUnit(EffectDescription());
  ASSERT_TRUE(other->GetPresetLoader()->LoadFile(path.c_str()));
  float value = 0.0f;
  ASSERT_EQ(other->GetUnit().GetParameter(0, kAudioUnitScope_Global, 0, value), noErr);
  EXPECT_EQ(value, 1.0f);

  const std::string junk = folder.GetPath() + "/junk.aupreset";
  // The temporary stream is destroyed at the end of the statement, so the text is flushed and the
  // file closed before LoadFile opens it.
  std::ofstream(junk) << "just some text";
  EXPECT_FALSE(other->GetPresetLoader()->LoadFile(junk.c_str()));
  EXPECT_FALSE(other->GetPresetLoader()->LoadFile((folder.GetPath() + "/missing.aupreset").c_str()));

  // The user's Library gives its Audio folder until Audio/Presets exists.
  EXPECT_EQ(CAUPresetFile::DefaultFolder(folder.GetPath()), folder.GetPath() + "/Library/Audio");
  // The same call gives another answer once the directories exist, so the folder has to be looked
  // for each time and not remembered.
  std::filesystem::create_directories(folder.GetPath() + "/Library/Audio/Presets");
  EXPECT_EQ(CAUPresetFile::DefaultFolder(folder.GetPath()), folder.GetPath() + "/Library/Audio/Presets");
}

namespace {
// Keeps the texts of errors and drops other kinds of message, so the size of the list is the
// number of errors told.
struct SRecordedLog final : Korva::Core::IMessageLog
{
  std::vector<std::string> errors;
  void AddMessage(int type, const char* text, unsigned) override
  {
    if (type == kError)
      errors.emplace_back(text);
  }
};
} // namespace

TEST(CAUPresetFile, APresetTheUnitCannotTakeIsToldToTheLog)
{
  Korva::Testing::CTestFolder folder;
  auto adapter = InstantiateAudioUnit(EffectDescription());
  ASSERT_NE(adapter, nullptr);
  SRecordedLog log;
  // Built directly over the unit so that the test's own log can be passed in. The adapter and the
  // log are declared earlier and so outlive it.
  CAUPresetFile file(adapter->GetUnit(), &log);
  const std::string path = folder.GetPath() + "/nested.aupreset";
  // Well-formed XML, but the value is an array, which the unit's state has no place for. The
  // message must name both the file and the element.
  std::ofstream(path) << "<plist><dict><key>state</key><array/></dict></plist>";
  EXPECT_FALSE(file.LoadFile(path.c_str()));
  EXPECT_FALSE(file.LoadFile((folder.GetPath() + "/missing.aupreset").c_str()));
  // One error for each failed load, in the order of the calls. An assertion, because the lines
  // below index the list.
  ASSERT_EQ(log.errors.size(), 2u);
  EXPECT_NE(log.errors[0].find(path), std::string::npos) << log.errors[0];
  EXPECT_NE(log.errors[0].find("<array>"), std::string::npos) << log.errors[0];
  EXPECT_NE(log.errors[1].find("missing.aupreset"), std::string::npos) << log.errors[1];
}

TEST(CAUPresetFile, PropertyListsOfOtherShapesAreRefused)
{
  // Each text breaks one rule: a top level that is no dictionary, a key without a value, a key
  // given twice, an integer beyond 64 bits, data that is not base64, a nested dictionary, and a
  // missing end tag.
  const char* hostile[] = {
      "<plist><array/></plist>",
      "<plist><dict><key>a</key></dict></plist>",
      "<plist><dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict></plist>",
      "<plist><dict><key>a</key><integer>99999999999999999999</integer></dict></plist>",
      "<plist><dict><key>a</key><data>not base64!</data></dict></plist>",
      "<plist><dict><key>a</key><dict/></dict></plist>",
      "<plist><dict><key>a</key><integer>1</integer></dict>",
  };
  for (const char* text : hostile)
  {
    AU::CAUDictionary dictionary;
    // A refused list must leave the dictionary empty, with neither this old entry nor a half-read
    // one. In the text with a key given twice, the first "a" is valid by itself and still must not
    // remain.
    dictionary.SetNumber("stale", 1);
    EXPECT_FALSE(CAUPresetFile::FromPropertyList(text, std::strlen(text), dictionary)) << text;
    EXPECT_TRUE(dictionary.GetValues().empty());
  }
  AU::CAUDictionary dictionary;
  // One text for the details that must be accepted: an entity in a string, line breaks and spaces
  // around the base64, and a negative integer. The four characters of data stand for the three
  // bytes 0, 1 and 2.
  const char* good = "<plist version=\"1.0\"><dict><key>name</key><string>A &amp; B</string><key>data</key>"
                     "<data>\n  AAEC\n</data><key>version</key><integer>-3</integer></dict></plist>";
  ASSERT_TRUE(CAUPresetFile::FromPropertyList(good, std::strlen(good), dictionary));
  EXPECT_EQ(*dictionary.GetText("name"), "A & B");
  EXPECT_EQ(*dictionary.GetData("data"), (AU::CAUDictionary::CData{0, 1, 2}));
  EXPECT_EQ(*dictionary.GetNumber("version"), -3);
}

TEST(CAUPluginPropertyValue, SavesAndRestoresItsUnitLikeAnyHostedPlugin)
{
  CAUPluginPropertyValue value;
  ASSERT_TRUE(value.OpenPlugin(EffectDescription(), "VT Trellion"));
  EXPECT_STREQ(value.GetPluginName(), "VT Trellion");
  EXPECT_STREQ(value.GetPluginId(), "vtrl-aufx-1kh1");
  // Bypass is the mark looked for after the round trip, as a new unit starts without it.
  value.GetPlugin()->Get()->GetAudioProcessor().SetBypass(true);
  Korva::Serialization::CMemDataObject document;
  ASSERT_TRUE(value.SerializeTo(document));

  // The model makes the value by the type id the document names.
  EXPECT_STREQ(value.GetTypeId(), CAUPluginPropertyValue::GetClassId());
  // static_cast checks nothing at run time, so the interface id asked for must be that of the type
  // cast to.
  std::unique_ptr<Korva::DataModel::Objects::IDynamicPropertyValue> made(
      static_cast<Korva::DataModel::Objects::IDynamicPropertyValue*>(Korva::Runtime::CreateObject(
          value.GetTypeId(), Korva::DataModel::Objects::IDynamicPropertyValue::GetInterfaceId())));
  ASSERT_NE(made, nullptr);
  // A cast to a reference throws if the factory made another class, which fails the test here. The
  // object still belongs to made.
  auto& restored = dynamic_cast<CAUPluginPropertyValue&>(*made);
  ASSERT_TRUE(restored.DeSerializeFrom(document));
  ASSERT_NE(restored.GetPlugin(), nullptr);
  EXPECT_TRUE(restored.GetPlugin()->Get()->GetAudioProcessor().IsBypassed());
  EXPECT_STREQ(restored.GetPluginId(), "vtrl-aufx-1kh1");
}

TEST(CAUPluginPropertyValue, AMissingUnitKeepsItsStateAndWritesItBack)
{
  CAUPluginPropertyValue value;
  ASSERT_TRUE(value.OpenPlugin(EffectDescription(), "VT Trellion"));
  value.GetPlugin()->Get()->GetAudioProcessor().SetBypass(true);
  Korva::Serialization::CMemDataObject document;
  ASSERT_TRUE(value.SerializeTo(document));

  // Read where the unit is not installed: the state is kept as it came,
  // and the unit is named in the missing plug-ins report.
  Korva::Testing::CRecordingPluginHostDialogs dialogs;
  // Whatever was waiting from before is run and its reports cleared, so the count of one below
  // covers this test's own report.
  dialogs.RunMainThread();
  dialogs.reports.clear();
  CInstalledEffect::Uninstall();
  CAUPluginPropertyValue missing;
  (void)missing.DeSerializeFrom(document);
  // Put back right after the read and before any check, so a failed assertion cannot leave later
  // tests without the unit.
  CInstalledEffect::Install();
  // The report is not made during the read itself but when the main thread's work is run, so it
  // has to be run again before looking.
  dialogs.RunMainThread();
  ASSERT_EQ(dialogs.reports.size(), 1u);
  EXPECT_EQ(dialogs.reports[0].lines, (std::vector<std::string>{"VT Trellion (Audio Unit)"}));
  EXPECT_EQ(missing.GetPlugin(), nullptr);
  EXPECT_TRUE(missing.HasSavedState());
  EXPECT_STREQ(missing.GetPluginName(), "VT Trellion");
  Korva::Serialization::CMemDataObject again;
  ASSERT_TRUE(missing.SerializeTo(again));
  bool saved = false;
  // The flag marks the document as holding a kept state rather than one freshly taken from a
  // running unit.
  EXPECT_TRUE(again.ReadBool("savedState", saved));
  EXPECT_TRUE(saved);

  // Once installed, the kept state comes back with the unit.
  CAUPluginPropertyValue found;
  // Read from the second document, not the first: the bypass has thus passed through a value that
  // never had a unit.
  ASSERT_TRUE(found.DeSerializeFrom(again));
  ASSERT_NE(found.GetPlugin(), nullptr);
  EXPECT_TRUE(found.GetPlugin()->Get()->GetAudioProcessor().IsBypassed());
}

TEST(CAUPluginPropertyValue, TheUnitProcessesInACellOfTheGrid)
{
  PluginsFilters::Testing::CTestGrid grid(2, 2, 64);
  grid.Initialize();
  // A bare pointer, since the reference-counted item below takes it over; the test does not delete
  // it.
  auto* value = new CAUPluginPropertyValue();
  ASSERT_TRUE(value->OpenPlugin(EffectDescription(), "VT Trellion"));
  // Placed in the cell with its unit already open, so the grid has nothing left to load.
  grid.Property(PluginsFilters::Grid::PreCell(0),
                new Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>(value));
  grid.SetSignal([](int, int64_t) { return 0.5f; });
  // Six blocks run but the output of the last is what gets checked, so the level during the first
  // blocks does not matter.
  for (int i = 0; i < 6; ++i)
    grid.Block();
  // Checked before the signal, as the output alone could not tell a working unit from an empty
  // cell that passes its input on.
  ASSERT_NE(grid.Core().GetCell(PluginsFilters::Grid::PreCell(0)).GetPlugin(), nullptr);
  // Our empty-grid unit passes its input: the cell passes the grid's input.
  EXPECT_NEAR(grid.output.Streams().GetAt(0)->GetReadData()[63], 0.5f, 1e-6);
}
} // namespace

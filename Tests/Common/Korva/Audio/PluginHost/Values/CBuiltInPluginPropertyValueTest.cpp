/*
 * Checks a property value that hosts a built-in plug-in: how it saves, restores, clones and
 * reloads it, and which stored ids it agrees to create. The fixture enters its factories in the
 * registry by address, and each test then either loads a plug-in by id or feeds DeSerializeFrom a
 * memory object, often one written by hand field by field. Results are read back through the gain
 * parameter, the load error or the text written out again. A second plug-in and factory record the
 * context that a state read receives, which shows what the host says about a locked controller.
 */
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"

#include "Korva/Audio/DSP/Filters/Utility/CGain.h"
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Factories/SharedAudioPluginFactory.h"
#include "Korva/Audio/PluginHost/Values/BuiltInPlugins.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include "Common/Korva/Audio/PluginHost/PluginHostTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace Korva::Audio::PluginHost {
namespace {

// Both ids lead to the same gain class with the same arguments, so after a swap a parameter value
// carried over from the old plug-in would show up as a difference from the default.
constexpr const char* kGainId = "{7A4B1C2D-0E3F-4A5B-8C6D-9E0F1A2B3C40}";
constexpr const char* kOtherGainId = "{7A4B1C2D-0E3F-4A5B-8C6D-9E0F1A2B3C4E}";
// Registered under the plug-in interface, but not as a built-in effect.
constexpr const char* kForeignId = "{7A4B1C2D-0E3F-4A5B-8C6D-9E0F1A2B3C4F}";

using CGainFactory = Plugin::SharedAudioPluginFactory<DSP::Filters::CGain, DSP::Filters::CGain::Create>;

// A plug-in class that must never be created from stored data.
class CForeignFactory : public Runtime::IObjectFactory
{
public:
  // Counts the call before returning null. A refused id and a failed creation both leave the value
  // without a plug-in, so only this counter tells them apart.
  void* CreateObject(const char*, const char*) override
  {
    ++created;
    return nullptr;
  }
  int created = 0;
};

// The registry is given the addresses of the factory members, so each registration has to end
// while the fixture is still alive.
class CBuiltInPluginPropertyValueTest : public testing::Test
{
protected:
  CBuiltInPluginPropertyValueTest()
      : m_package("Vantrel Audio", "Host Tests", "Gain"), m_gain(kGainId, m_package, 0, DSP::Filters::CGain::Create{2}),
        m_otherGain(kOtherGainId, m_package, 0, DSP::Filters::CGain::Create{2})
  {
    // A constructor can't use the ASSERT macros, which return from the function, so a failed
    // registration is recorded here and the test body still runs.
    EXPECT_TRUE(RegisterBuiltInPlugin(kGainId, &m_gain));
    EXPECT_TRUE(RegisterBuiltInPlugin(kOtherGainId, &m_otherGain));
    EXPECT_TRUE(Runtime::RegisterObjectFactory(kForeignId, Plugin::IAudioPlugin::GetInterfaceId(), &m_foreign));
  }
  ~CBuiltInPluginPropertyValueTest() override
  {
    // The destructor body runs before the members are destroyed, so the ids are withdrawn while
    // the factories still exist.
    UnregisterBuiltInPlugin(kGainId);
    UnregisterBuiltInPlugin(kOtherGainId);
    Runtime::UnregisterObjectFactory(kForeignId, Plugin::IAudioPlugin::GetInterfaceId());
  }

  // Needs a loaded plug-in: the result of GetPlugin() is dereferenced without a check, so tests
  // assert that loading worked before they use this or the gain helpers.
  static Plugin::IAudioProcessor& Processor(const CBuiltInPluginPropertyValue& value)
  {
    return value.GetPlugin()->Get()->GetAudioProcessor();
  }
  // The gain parameter (after "Bypass").
  static double Gain(const CBuiltInPluginPropertyValue& value)
  {
    return Processor(value).GetConstParameters().GetAt(1)->GetValue();
  }
  static void SetGain(CBuiltInPluginPropertyValue& value, double gain)
  {
    Processor(value).GetParameters().GetAt(1)->SetValue(gain);
  }

  // Declared before the gain factories because members are initialised in declaration order and
  // both take the package in their constructors.
  Plugin::CPackageInfo m_package;
  CGainFactory m_gain;
  CGainFactory m_otherGain;
  CForeignFactory m_foreign;
};

TEST_F(CBuiltInPluginPropertyValueTest, KeepsTheGainsStateThroughSaveRestoreCloneAndReload)
{
  CBuiltInPluginPropertyValue value;
  ASSERT_TRUE(value.LoadPluginById(kGainId));
  value.InitAudio({48000.0, 256, 2, 2, 0, 0, false});
  // The default is read rather than written into the test, and the gain is read back after setting
  // it, so the exact comparisons below use what the parameter really holds.
  const double initial = Gain(value);
  SetGain(value, initial + 0.125);
  const double gain = Gain(value);
  // If the setter had no effect, the later equality checks would pass even when no state was kept.
  ASSERT_NE(gain, initial);
  value.SetInfiniteTail(true);

  Serialization::CMemDataObject stored;
  ASSERT_TRUE(value.SerializeTo(stored));
  EXPECT_TRUE(stored.HasValue(CBuiltInPluginPropertyValue::StateKey(kGainId).c_str()));

  // Starts with no plug-in, so the read has to create one from the stored id before it can apply
  // the state.
  CBuiltInPluginPropertyValue restored;
  ASSERT_TRUE(restored.DeSerializeFrom(stored));
  ASSERT_NE(restored.GetPlugin(), nullptr);
  EXPECT_EQ(Gain(restored), gain);
  EXPECT_TRUE(restored.HasInfiniteTail());
  EXPECT_STREQ(restored.GetPluginName(), value.GetPluginName());
  // The full id is the class id, a dash and the built-in id.
  EXPECT_EQ(restored.GetPluginId(), std::string(CBuiltInPluginPropertyValue::GetClassId()) + "-" + kGainId);

  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(value.Clone());
  // The clone answers with the very same plug-in pointer, so it shares the instance with the
  // original instead of owning a copy.
  EXPECT_EQ(clone->GetInterface(Plugin::IAudioPlugin::GetInterfaceId()), value.GetPlugin()->Get());

  // Copied into a string, so the comparison after the reload doesn't depend on the earlier
  // character pointer staying valid.
  const std::string name = value.GetPluginName();
  value.SetOversampling(2.0, 1);
  ASSERT_NE(value.GetPlugin(), nullptr);
  EXPECT_EQ(Gain(value), gain) << "a reload keeps the parameters";
  EXPECT_EQ(value.GetPluginName(), name);
}

// A built-in plug-in that remembers what the context of its last state read
// said of the host controller lock.
struct SContextLog
{
  int reads = 0;
  // Empty when there was no context or the context had no such attribute, which keeps "not told"
  // apart from being told some value.
  std::optional<std::string> controllerLocked;
};

class CContextRecordingPlugin : public Korva::Testing::CTestCellPlugin
{
public:
  // The log is held by reference and belongs to the factory, so the factory has to outlive each
  // plug-in it creates.
  explicit CContextRecordingPlugin(SContextLog& log)
      : CTestCellPlugin(Korva::Testing::STestPluginShape{}, std::make_shared<Korva::Testing::STestPluginLog>()),
        m_log(log)
  {}
  // Gives the saved state some content; the read below only looks at the stream's context and
  // ignores this number.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return stream.WriteInt("state", 7); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    ++m_log.reads;
    const auto* context = static_cast<const Containers::IConstNamedAttributes*>(stream.GetContext());
    const char* locked = context != nullptr ? context->GetValue("host_controller_locked") : nullptr;
    m_log.controllerLocked = locked != nullptr ? std::optional<std::string>(locked) : std::nullopt;
    return true;
  }

private:
  SContextLog& m_log;
};

class CContextRecordingFactory : public Runtime::IObjectFactory
{
public:
  void* CreateObject(const char*, const char*) override
  {
    // The caller gets an untyped pointer and casts it back to IAudioPlugin, so the conversion to
    // that base has to happen before the type is lost.
    return static_cast<Plugin::IAudioPlugin*>(new CContextRecordingPlugin(log));
  }
  SContextLog log;
};

// Only a preset read while the hosting cell locks the controller tells the
// plug-in to keep its MIDI control settings.
TEST_F(CBuiltInPluginPropertyValueTest, APresetReadUnderALockedHostControllerTellsThePluginSo)
{
  constexpr const char* kRecorderId = "{7A4B1C2D-0E3F-4A5B-8C6D-9E0F1A2B3C41}";
  CContextRecordingFactory factory;
  ASSERT_TRUE(RegisterBuiltInPlugin(kRecorderId, &factory));
  struct SCase
  {
    const char* context; // the applicative context; null for none
    int locked;          // the cell's "host_controller_locked"; -1 for no such metadata
    bool toldLocked;
  };
  // Both conditions are needed: "Preset" with 1 reports the lock, while "Preset" with 0 or "Init"
  // with 1 does not.
  const SCase cases[] = {
      {"Preset", 1, true}, {"Preset", 0, false}, {"Preset", -1, false},
      {"Init", 1, false},  {nullptr, 1, false},  {"Undo", 1, false},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(std::string(c.context != nullptr ? c.context : "no context") + ", locked " +
                 std::to_string(c.locked));
    DataModel::Objects::CMTSharedMetadata metadata;
    // With -1 the metadata stays connected but has no such parameter, which is a different case
    // from a parameter whose value is 0.
    if (c.locked >= 0)
    {
      ASSERT_NE(metadata.AddConstParam("host_controller_locked",
                                       DataModel::Objects::CParamInfo(DataModel::Objects::kBoolean,
                                                                      "Host Controller Locked", "", "", nullptr, 0.0,
                                                                      1.0, c.locked)),
                nullptr);
    }
    // The source never gets the metadata, so a reported lock can only come from the cell that
    // reads the state.
    CBuiltInPluginPropertyValue source;
    ASSERT_TRUE(source.LoadPluginById(kRecorderId));
    Containers::CNamedAttributes attributes;
    if (c.context != nullptr)
      attributes.SetValue("ApplicativeContext", c.context);
    // The context is passed as its IConstNamedAttributes base, the type the recording plug-in
    // casts its stream context to.
    Serialization::CMemDataObject stored(
        c.context != nullptr ? static_cast<const Containers::IConstNamedAttributes*>(&attributes) : nullptr);
    ASSERT_TRUE(source.SerializeTo(stored));

    CBuiltInPluginPropertyValue cell;
    ASSERT_TRUE(cell.LoadPluginById(kRecorderId));
    // Connected before the read, since the lock has to be known at the moment the plug-in receives
    // its state.
    cell.ConnectMetadata(&metadata);
    // The log is shared by all cases, so the count is compared with its earlier value. One more
    // read proves that the recorded answer belongs to this case and is not left from the one
    // before.
    const int readsBefore = factory.log.reads;
    ASSERT_TRUE(cell.DeSerializeFrom(stored));
    ASSERT_EQ(factory.log.reads, readsBefore + 1);
    // An unlocked controller is expected to leave the attribute out altogether, not to set it to
    // "false".
    if (c.toldLocked)
      EXPECT_EQ(factory.log.controllerLocked, std::optional<std::string>("true"));
    else
      EXPECT_EQ(factory.log.controllerLocked, std::nullopt);
    cell.DisconnectMetadata(&metadata);
  }
  UnregisterBuiltInPlugin(kRecorderId);
}

TEST_F(CBuiltInPluginPropertyValueTest, StoresItsStateUnderANameSafeBase64Key)
{
  // The shell's base64 with the two name-safe characters and no padding.
  for (const char* id : {kGainId, "", "?>?>~~", "a", "ab"})
  {
    // For the id "a" the input is "plugina", whose base64 "cGx1Z2luYQ==" becomes "cGx1Z2luYQ". The
    // id "?>?>~~" encodes to "Pz4/Pn5+" and so covers both replaced characters, giving "Pz4_Pn5.".
    // The single quotes stop the shell from acting on those characters, and printf and -w0 add no
    // line breaks.
    const std::string command = std::string("printf '%s' 'plugin") + id + "' | base64 -w0 | tr '+/' '._' | tr -d '='";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // One byte is kept back from the read. The longest id gives 44 input bytes and 59 characters
    // of key, well within the buffer.
    char buffer[256] = {};
    const size_t read = fread(buffer, 1, sizeof(buffer) - 1, pipe);
    pclose(pipe);
    EXPECT_EQ(CBuiltInPluginPropertyValue::StateKey(id), std::string(buffer, read)) << id;
  }
}

TEST_F(CBuiltInPluginPropertyValueTest, CreatesOnlyRegisteredBuiltInEffectsFromStoredData)
{
  for (const char* id : {kForeignId, "{00000000-0000-0000-0000-000000000000}", "not an id", ""})
  {
    // The record is otherwise complete, with a state under the matching key, so the id is the only
    // ground for refusing it.
    Serialization::CMemDataObject stored;
    stored.WriteString("type", "Builtin");
    stored.WriteString("pluginID", id);
    stored.WriteBool("savedState", true);
    stored.WriteString(CBuiltInPluginPropertyValue::StateKey(id).c_str(), "<Root/>");
    stored.WriteString("pluginName", "Somewhere Else");
    CBuiltInPluginPropertyValue value;
    (void)value.DeSerializeFrom(stored);
    EXPECT_EQ(value.GetPlugin(), nullptr) << id;
    EXPECT_FALSE(value.GetLoadError().empty()) << id;
  }
  // The foreign id is known to the registry under the right interface, so this shows that the
  // value turns it down before asking its factory for an object.
  EXPECT_EQ(m_foreign.created, 0);
}

TEST_F(CBuiltInPluginPropertyValueTest, AMissingPluginKeepsItsStoredStateAndWritesItBack)
{
  // No plug-in produced this text, so it can only come back unchanged if the value keeps it as it
  // was read.
  const std::string state = "<Root><gain value=\"3\"/></Root>";
  const char* missingId = "{11111111-2222-3333-4444-555555555555}";
  Serialization::CMemDataObject stored;
  stored.WriteString("type", "Builtin");
  stored.WriteString("pluginID", missingId);
  stored.WriteBool("savedState", true);
  stored.WriteString(CBuiltInPluginPropertyValue::StateKey(missingId).c_str(), state.c_str());
  stored.WriteString("pluginName", "Lost Effect");
  CBuiltInPluginPropertyValue value;
  // A plug-in that isn't there doesn't make the read fail; it shows as a null plug-in, the stored
  // name and a load error that mentions that name.
  EXPECT_TRUE(value.DeSerializeFrom(stored));
  EXPECT_EQ(value.GetPlugin(), nullptr);
  EXPECT_STREQ(value.GetPluginName(), "Lost Effect");
  EXPECT_NE(value.GetLoadError().find("Lost Effect"), std::string::npos);

  Serialization::CMemDataObject written;
  ASSERT_TRUE(value.SerializeTo(written));
  char* text = nullptr;
  ASSERT_TRUE(written.ReadString(CBuiltInPluginPropertyValue::StateKey(missingId).c_str(), text));
  EXPECT_EQ(std::string(text), state);
  // ReadString hands over an array that the caller has to free.
  delete[] text;
}

TEST_F(CBuiltInPluginPropertyValueTest, AnotherEffectsIdReplacesThePluginWithoutTheOldState)
{
  CBuiltInPluginPropertyValue value;
  ASSERT_TRUE(value.LoadPluginById(kGainId));
  const double initial = Gain(value);
  // Moves the gain off its default, so a value leaking into the replacement would be seen in the
  // last check.
  SetGain(value, initial + 0.25);
  Serialization::CMemDataObject stored;
  stored.WriteString("type", "Builtin");
  stored.WriteString("pluginID", kOtherGainId);
  // There is no state to apply, so the new plug-in has to start from its own defaults.
  stored.WriteBool("savedState", false);
  ASSERT_TRUE(value.DeSerializeFrom(stored));
  EXPECT_EQ(value.GetBuiltInId(), kOtherGainId);
  ASSERT_NE(value.GetPlugin(), nullptr);
  EXPECT_EQ(Gain(value), initial);
}

TEST_F(CBuiltInPluginPropertyValueTest, AnIncrementalStreamWithoutAnIdKeepsThePlugin)
{
  CBuiltInPluginPropertyValue value;
  ASSERT_TRUE(value.LoadPluginById(kGainId));
  // The raw pointer is remembered because the same instance must survive; a fresh plug-in with
  // equal settings would not be enough.
  Plugin::IAudioPlugin* plugin = value.GetPlugin()->Get();
  // Nothing is written to it, so it carries no plug-in id. That means "unchanged" here, not "no
  // plug-in".
  Serialization::CIncrementalMemDataObject increment(nullptr, true, nullptr);
  EXPECT_TRUE(value.DeSerializeFrom(increment));
  ASSERT_NE(value.GetPlugin(), nullptr);
  EXPECT_EQ(value.GetPlugin()->Get(), plugin);
}

TEST_F(CBuiltInPluginPropertyValueTest, TheProductsOwnCoreHasNoIdentifier)
{
  CBuiltInPluginPropertyValue value;
  // The plug-in is handed over directly instead of being loaded by id, so the value has no
  // built-in id to report.
  value.SetPlugin(static_cast<Plugin::IAudioPlugin*>(
                      Runtime::CreateObject(kGainId, Plugin::IAudioPlugin::GetInterfaceId())),
                  nullptr);
  ASSERT_NE(value.GetPlugin(), nullptr);
  const std::string id = value.GetPluginId();
  // With nothing after the dash, the id ends in the separator itself.
  EXPECT_EQ(id.back(), '-');
}

TEST_F(CBuiltInPluginPropertyValueTest, IsCreatedByTheRegistryUnderItsClassId)
{
  void* created = Runtime::CreateObject(CBuiltInPluginPropertyValue::GetClassId(),
                                        DataModel::Objects::IDynamicPropertyValue::GetInterfaceId());
  ASSERT_NE(created, nullptr);
  // The registry returns an untyped pointer, so the cast has to name the same interface whose id
  // was requested above. The smart pointer then owns the object.
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
      static_cast<DataModel::Objects::IDynamicPropertyValue*>(created));
  EXPECT_STREQ(value->GetTypeId(), CBuiltInPluginPropertyValue::GetClassId());
  EXPECT_NE(value->GetInterface(IAudioPluginPropertyValue::GetInterfaceId()), nullptr);
}

} // namespace
} // namespace Korva::Audio::PluginHost

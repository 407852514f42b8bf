// The plug-in state document as a host, a preset file or an undo step hands
// it over: a document that loads saves back to one that loads into a fresh
// plug-in to the same state (the two saved documents are the same text).
// The first byte picks the context of the load: host state, "Preset" or
// "Init"; the rest is the XML document. The plug-in has an editor, whose
// state is the document's "GUI" entry. Whatever a load locks of the custom
// property values it reads is unlocked once it is over.

#include "FuzzCheck.h"
#include "Support/CFakePluginEditor.h"

#include <Korva/Audio/DSP/Streams/AudioStreamFunctions.h>
#include <Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h>
#include <Korva/Audio/DSP/FilterBase/CFilterProductInfo.h>
#include <Korva/Audio/DSP/FilterBase/CProcessInfo.h>
#include <Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h>
#include <Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h>
#include <Korva/Containers/CNamedAttributes.h>
#include <Korva/DataModel/Proxies/IObjectStateLock.h>
#include <Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h>
#include <Korva/DataModel/Objects/Params/CMTSharedMetadata.h>
#include <Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h>
#include <Korva/Runtime/TObjectFactory.h>
#include <Korva/Math/Functions/CConstantFunction.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>
#include <Korva/Serialization/Streams/IReadDataStream.h>
#include <Korva/Serialization/Streams/IWriteDataStream.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {
using namespace Korva;

// A number of internal state, as a core keeps besides its parameters.
class CLevelState : public virtual Serialization::ISerializable
{
public:
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return stream.WriteInt("level", level); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    if (stream.ReadInt("level", level))
      return true;
    if (!stream.IsIncremental())
      level = 0;
    return stream.IsIncremental();
  }
  int level = 0;
};

// The locks custom-property values hold now, across all values.
int g_lockedValues = 0;

// A custom-property value: one number, with a state lock.
class CNumberValue : public virtual DataModel::Objects::IDynamicPropertyValue, public virtual DataModel::IObjectStateLock
{
public:
  static const char* GetClassId() { return "{5E0B7A43-2C19-4D8E-A6F1-9B3C7E2D4A60}"; }
  const void* GetInterface(const char* id) const override { return const_cast<CNumberValue*>(this)->GetInterface(id); }
  void* GetInterface(const char* id) override
  {
    if (id != nullptr && std::strcmp(id, DataModel::IObjectStateLock::GetInterfaceId()) == 0)
      return static_cast<DataModel::IObjectStateLock*>(this);
    return nullptr;
  }
  IDynamicPropertyValue* Clone() const override
  {
    auto* copy = new CNumberValue();
    copy->number = number;
    return copy;
  }
  bool IsEqual(const IDynamicPropertyValue& other) const override
  {
    const auto* value = dynamic_cast<const CNumberValue*>(&other);
    return value != nullptr && value->number == number;
  }
  const char* GetTypeId() const override { return GetClassId(); }
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return stream.WriteInt("n", number); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override { return stream.ReadInt("n", number); }
  void Lock() override { ++g_lockedValues; }
  void Unlock() override { --g_lockedValues; }
  int number = 0;
};

const bool g_numberValueRegistered =
    Runtime::RegisterStaticObjectFactory<CNumberValue, DataModel::Objects::IDynamicPropertyValue>();

// Two channels in two selectable I/O configurations, three input
// parameters, one private input, one input string, one input curve, one
// input custom property, one output with a metadata item and a DSP state.
class CStateCore : public Audio::DSP::CBaseCoreDSPFilter
{
public:
  CStateCore() : m_processInfo(2, 2)
  {
    using DataModel::Objects::CParamInfo;
    m_processInfo.GetConfigurations().SetSize(2);
    m_processInfo.GetConfigurations().GetItem(0) = Audio::DSP::CIOConfiguration(2, 2, "Main");
    m_processInfo.GetConfigurations().GetItem(1) = Audio::DSP::CIOConfiguration(1, 1, "Mono");
    m_inputParams.SetSize(3);
    m_inputParams.GetItem(0) = CParamInfo(DataModel::Objects::kReal, "Gain", "dB", "", nullptr, -60.0, 12.0, 0.0);
    m_inputParams.GetItem(1) = CParamInfo(DataModel::Objects::kInteger, "Mode", "", "", nullptr, 0.0, 3.0, 1.0);
    m_inputParams.GetItem(2) = CParamInfo(DataModel::Objects::kBoolean, "Mute", "", "", nullptr, 0.0, 1.0, 0.0);
    m_privateInputParams.SetSize(1);
    m_privateInputParams.GetItem(0) =
        CParamInfo(DataModel::Objects::kReal, "Hidden", "", "", nullptr, 0.0, 100.0, 50.0);
    m_inputStrings.SetSize(1);
    m_inputStrings.GetItem(0) = DataModel::Objects::CStringInfo("Name", "", "init");
    m_inputCurves.SetSize(1);
    m_inputCurves.GetItem(0) = DataModel::Objects::CCurveInfo("Shape");
    m_inputCurves.GetItem(0).SetDefaultFunction(Math::CConstantFunction(0.25));
    m_inputCustomProperties.SetSize(1);
    m_inputCustomProperties.GetItem(0) = DataModel::Objects::CCustomPropertyInfo("Slot");
    m_inputCustomProperties.GetItem(0).SetDefaultValue(CNumberValue());
    m_outputParams.SetSize(1);
    m_outputParams.GetItem(0) = CParamInfo(DataModel::Objects::kReal, "Level", "", "", nullptr, 0.0, 1.0, 0.0);
    auto* metadata = new DataModel::Objects::CMTSharedMetadata();
    metadata->AddParam("scale", CParamInfo(DataModel::Objects::kReal, "scale", "", "", nullptr, 0.0, 10.0, 1.0));
    m_outputParams.GetItem(0).AttachMetadata(metadata, /*owned=*/true);
  }
  IFilter* Clone() const override { return new CStateCore(); }
  const Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override
  {
    static const Audio::DSP::CFilterProductInfo info("Korva", "State", "1.0", "", "", 13, nullptr);
    return info;
  }
  const Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  Serialization::ISerializable* GetDSPState() override { return &m_state; }

private:
  Audio::DSP::CProcessInfo m_processInfo;
  CLevelState m_state;
};

std::unique_ptr<Audio::Plugin::CAudioPluginFromCore> MakePlugin()
{
  auto internals = std::make_unique<Audio::Plugin::CAudioPluginInternalsBase>(new CStateCore(), "App");
  // An editor whose own state (a zoom) is the "GUI" entry.
  static Audio::Plugin::Testing::SEditorLog editors;
  internals->SetEditor(new Audio::Plugin::Testing::CFakeEditor(editors));
  internals->SetSelectableIOConfiguration(true);
  return std::make_unique<Audio::Plugin::CAudioPluginFromCore>(std::move(internals));
}

std::string SaveHostState(const Audio::Plugin::CAudioPluginFromCore& plugin)
{
  Serialization::CXmlDataObject document("Preset");
  KORVA_FUZZ_CHECK(plugin.SerializeTo(document));
  char* text = nullptr;
  KORVA_FUZZ_CHECK(document.SaveToString(text));
  std::unique_ptr<char[]> owner(text);
  return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  static const char* const kContexts[] = {nullptr, "Preset", "Init"};
  const char* context = kContexts[data[0] % 3];
  Containers::CNamedAttributes attributes;
  if (context != nullptr)
    attributes.SetValue("ApplicativeContext", context);
  Serialization::CXmlDataObject document("Preset");
  if (!document.LoadFromString(reinterpret_cast<const char*>(data + 1), size - 1))
    return 0;
  document.SetContext(&attributes);

  auto plugin = MakePlugin();
  const std::string before = SaveHostState(*plugin);
  const bool loaded = plugin->DeSerializeFrom(document);
  KORVA_FUZZ_CHECK(g_lockedValues == 0);
  if (!loaded)
  {
    // A document refused as corrupt leaves the state as it was.
    KORVA_FUZZ_CHECK(SaveHostState(*plugin) == before);
    return 0;
  }
  const std::string saved = SaveHostState(*plugin);
  Serialization::CXmlDataObject reloaded("Preset");
  KORVA_FUZZ_CHECK(reloaded.LoadFromString(saved.c_str(), saved.size()));
  auto fresh = MakePlugin();
  KORVA_FUZZ_CHECK(fresh->DeSerializeFrom(reloaded));
  KORVA_FUZZ_CHECK(SaveHostState(*fresh) == saved);
  return 0;
}

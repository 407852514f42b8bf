// The plug-in state document of CAudioPluginInternalsBase: what hosts keep
// with a project, preset files and undo steps hold.
#include "Korva/Audio/DSP/IFilter.h"
#include "Korva/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/Audio/Plugin/IAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/TInputObjectsSerializer.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/CScopedLock.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"
#include "Korva/DataModel/NamedObjectPersistence.h"
#include "Korva/Serialization/CEmptyDataObject.h"
#include "Korva/Serialization/CMemDataObject.h"
#include "Korva/Serialization/IReadDataStream.h"
#include "Korva/Serialization/IWriteDataStream.h"

#include <cmath>
#include <cstring>
#include <string>

namespace Korva::Audio::Plugin {
namespace {
// Names the controller's metadata item in the document. WriteMIDIBlock and ReadMIDIBlock both pass
// it to the persistency policy, so the two sides have to agree on it.
constexpr const char* kMIDIControllerKey = "MIDIController";
} // namespace
namespace {
constexpr const char* kPresetContext = "Preset";
constexpr const char* kInitContext = "Init";

// What the stream's context says about the purpose of a save or load. Preset and init are both
// matched against the same attribute, so at most one of them is true; with neither set, the
// document is treated as full session state.
struct SContext
{
  bool preset = false;
  bool init = false;
  bool controllerLocked = false;
};

// The pointer is untyped, so the cast cannot check it: it must be null or point to an
// IConstNamedAttributes. Null leaves every flag false. Comparison is exact, so a
// "host_controller_locked" of "True" or "1" does not count as locked.
SContext ReadContext(const void* context)
{
  SContext result;
  const auto* attributes = static_cast<const Containers::IConstNamedAttributes*>(context);
  if (attributes == nullptr)
    return result;
  const char* applicative = attributes->GetValue("ApplicativeContext");
  const char* locked = attributes->GetValue("host_controller_locked");
  result.preset = applicative != nullptr && std::strcmp(applicative, kPresetContext) == 0;
  result.init = applicative != nullptr && std::strcmp(applicative, kInitContext) == 0;
  result.controllerLocked = locked != nullptr && std::strcmp(locked, "true") == 0;
  return result;
}

// ElementKey("s", 3) gives "s3". Writers and readers both build their keys here, so a change to
// the format would stop stored documents from being found.
std::string ElementKey(const char* prefix, int index)
{
  return prefix + std::to_string(index);
}

// A key that holds something, whatever its type.
bool IsPresent(const Serialization::IReadDataStream& stream, const char* key)
{
  // Only the result of the read matters here; the text is a new[] copy that belongs to the caller
  // and has to be released, and delete[] accepts null.
  char* text = nullptr;
  const bool present = stream.ReadString(key, text);
  delete[] text;
  return present;
}

// One serialisable element per setting: "settingCount", "setting0" ...
class CSettingsVector : public virtual Serialization::ISerializable
{
public:
  // Keeps a reference to the live settings, so the vector has to outlive this short-lived wrapper.
  explicit CSettingsVector(Containers::IVector<IMIDICCSetting>& settings) : m_settings(settings) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    bool ok = stream.WriteInt("settingCount", m_settings.GetCount());
    for (int i = 0; i < m_settings.GetCount(); ++i)
      ok = stream.WriteObject(ElementKey("setting", i).c_str(), Item(i)) && ok;
    return ok;
  }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    // The loop follows the live vector and never looks at "settingCount": with 8 settings, a
    // document holding 10 gives its first 8, and one holding 5 is not treated as an error, because
    // the results of the reads are ignored.
    for (int i = 0; i < m_settings.GetCount(); ++i)
      stream.ReadObject(ElementKey("setting", i).c_str(), Item(i));
    return true;
  }

private:
  // The cast is to a reference, so an element that is not a CMIDICCSetting throws std::bad_cast
  // instead of yielding null.
  CMIDICCSetting& Item(int index) const { return dynamic_cast<CMIDICCSetting&>(*m_settings.GetAt(index)); }
  Containers::IVector<IMIDICCSetting>& m_settings;
};

// The input strings: "count", then per string "s<i>.meta" (its metadata,
// when it has some) and "s<i>". The shared persistence policy decides which
// strings a context stores and whether one at its default text is skipped.
// Reading runs over the plug-in's own strings: one missing from a full
// document takes its default text, from an incremental one it stays.
class CStringsBlock : public virtual Serialization::ISerializable
{
public:
  // The incremental flag matters only for reading; writers leave it at its default.
  CStringsBlock(CAudioPluginInternalsBase::CStringFactories& strings, bool incremental = false)
      : m_strings(strings), m_incremental(incremental)
  {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    const int count = m_strings.GetCount();
    if (count < 1)
      return true;
    bool ok = stream.WriteInt("count", count);
    const DataModel::IDataModelPersistencyPolicy& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
    for (int i = 0; i < count; ++i)
    {
      // The key index is the string's position in the list, so reordering the plug-in's strings
      // would attach stored texts to the wrong ones.
      const auto& factory = m_strings.GetItem(i);
      const std::string key = ElementKey("s", i);
      bool skipWhenDefault = false;
      // A false result means that the string's value stays out of this document; otherwise the
      // call also tells, through skipWhenDefault, whether a text equal to the default may be left
      // out.
      if (!DataModel::SerializeObjectMetadata(stream, key.c_str(), &factory.GetObjectInfo(), &policy,
                                              &skipWhenDefault))
        continue;
      const std::unique_ptr<char[]> value(factory.CreateValue());
      // No string yet reads as the empty text.
      const char* text = value != nullptr ? value.get() : "";
      // Leaving the text out loses nothing on a full load, since DeSerializeFrom gives a string
      // without a key its default text again.
      if (skipWhenDefault && std::strcmp(text, factory.GetInfo().GetDefault()) == 0)
        continue;
      ok = stream.WriteString(key.c_str(), text) && ok;
    }
    return ok;
  }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    const bool incremental = m_incremental || stream.IsIncremental();
    const DataModel::IDataModelPersistencyPolicy& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
    for (int i = 0; i < m_strings.GetCount(); ++i)
    {
      auto& factory = m_strings.GetItem(i);
      const std::string key = ElementKey("s", i);
      // A string the policy refuses is neither read nor reset, so it keeps its current text even
      // under a full document.
      if (!DataModel::DeSerializeObjectMetadata(stream, key.c_str(), &factory.GetObjectInfo(), &policy))
        continue;
      char* text = nullptr;
      // Three outcomes: a key with text sets that text, a key with a null text sets the empty text
      // and not the default, and an absent key resets the string unless the read is incremental.
      if (stream.ReadString(key.c_str(), text))
        factory.SetValue(text != nullptr ? text : "");
      else if (!incremental)
        factory.SetValue(factory.GetInfo().GetDefault());
      delete[] text;
    }
    int count = 0;
    // The number itself is not used, only its presence: a full block without "count" reports
    // failure, an incremental one does not need it.
    return stream.ReadInt("count", count) || incremental;
  }

private:
  CAudioPluginInternalsBase::CStringFactories& m_strings;
  bool m_incremental;
};

// Reads one input block: from the document when it holds the key, else
// (a full document) from an empty object, which resets every input of the
// block; an incremental document without the key leaves the block alone.
void ReadInputBlock(const Serialization::IReadDataStream& stream, const char* key,
                    Serialization::ISerializable& block)
{
  if (stream.ReadObject(key, block) || stream.IsIncremental())
    return;
  // The empty object carries the context of the real stream, so the block's reset is judged under
  // the same context as a normal read would be.
  const Serialization::CEmptyDataObject empty(false, stream.GetContext());
  block.DeSerializeFrom(empty);
}

// The parameter form: "count", then "p0", "p1" ... of the values.
// The parameters: "count", then per parameter "p<i>.meta" (its metadata,
// when it has some) and "p<i>". The shared persistence policy decides which
// parameters a context stores and loads (a locked one, "Bypass" first of
// all, is not loaded from a preset) and whether one at its default is
// skipped.
class CParamsBlock : public virtual Serialization::ISerializable
{
public:
  using CGet = double (*)(const void* owner, int index);
  using CSet = void (*)(void* owner, int index, double value);
  using CInfo = const DataModel::Objects::IConstParamInfo& (*)(const void* owner, int index);

  // Plain function pointers with an untyped owner let one class serve both the public and the
  // private parameters. SerializeTo calls only the getter and DeSerializeFrom only the setter, so
  // callers pass null for the direction they do not use; using such a block the other way round
  // would call through null.
  CParamsBlock(void* owner, int count, CInfo info, CGet get, CSet set, bool incremental = false)
      : m_owner(owner), m_count(count), m_info(info), m_get(get), m_set(set), m_incremental(incremental)
  {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    const DataModel::IDataModelPersistencyPolicy& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
    // This is the size of the whole parameter list, not the number of values that follow: with 10
    // parameters of which 3 are skipped, "count" is still 10.
    bool ok = stream.WriteInt("count", m_count);
    for (int i = 0; i < m_count; ++i)
    {
      const std::string key = ElementKey("p", i);
      const DataModel::Objects::IConstParamInfo& info = m_info(m_owner, i);
      bool skipWhenDefault = false;
      if (!DataModel::SerializeObjectMetadata(stream, key.c_str(), &info, &policy, &skipWhenDefault))
        continue;
      const double value = m_get(m_owner, i);
      // The comparison is exact. With a default of 0.5, a value of 0.5 is left out and 0.5001 is
      // written; a full read puts the default back for a key that is absent.
      if (skipWhenDefault && value == info.GetDefault())
        continue;
      ok = stream.WriteDouble(key.c_str(), value) && ok;
    }
    return ok;
  }
  // Values are read for the plug-in's own parameters, whatever "count"
  // says; an element that is there but holds no number marks the document
  // corrupt and is left out.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    const DataModel::IDataModelPersistencyPolicy& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
    // The block of an incremental document is incremental, whatever the
    // nested stream says of itself.
    const bool incremental = m_incremental || stream.IsIncremental();
    for (int i = 0; i < m_count; ++i)
    {
      const std::string key = ElementKey("p", i);
      const DataModel::Objects::IConstParamInfo& info = m_info(m_owner, i);
      // As with the strings, a refused parameter is passed over entirely: it is not set, not reset
      // to its default and not checked for corruption.
      if (!DataModel::DeSerializeObjectMetadata(stream, key.c_str(), &info, &policy))
        continue;
      double value = 0.0;
      // A finite number is applied. NaN, infinity or a non-numeric entry fails this test but is
      // still present, so it marks corruption; only a key that is really absent leads to the
      // default. The loop carries on after a corrupt element, so later parameters are still
      // changed and the caller has to undo them.
      if (stream.ReadDouble(key.c_str(), value) && std::isfinite(value))
        m_set(m_owner, i, value);
      else if (IsPresent(stream, key.c_str()))
        corrupt = true;
      else if (!incremental)
        m_set(m_owner, i, info.GetDefault());
    }
    int count = 0;
    return stream.ReadInt("count", count) || incremental;
  }

  // Kept apart from the return value of DeSerializeFrom, which only tells whether the block had
  // its "count". ReadStateBlocks looks at this after the read to decide whether the whole document
  // is rejected.
  bool corrupt = false;

private:
  // Has to be made from a CAudioPluginInternalsBase pointer, because the callbacks cast it
  // straight back to that type and a cast from void* adjusts nothing.
  void* m_owner;
  int m_count;
  CInfo m_info;
  CGet m_get;
  CSet m_set;
  bool m_incremental;
};

// The info comes from one list and the value from m_inputParams, so index i must mean the same
// parameter in both, or values would be judged by another parameter's default and policy.
const DataModel::Objects::IConstParamInfo& InputParamInfo(const void* owner, int index)
{
  return *static_cast<const CAudioPluginInternalsBase*>(owner)->GetInputParamsInfo().GetAt(index);
}

const DataModel::Objects::IConstParamInfo& PrivateParamInfo(const void* owner, int index)
{
  return static_cast<const CAudioPluginInternalsBase*>(owner)->GetPrivateInputParam(index).GetInfo();
}
} // namespace

// Writes the CC assignments first, subject to the policy, then the program change channel, the
// triggers and the program change and bank options. A preset stops after the first part, so
// loading one cannot alter how the plug-in switches presets.
bool CAudioPluginInternalsBase::WriteMIDIBlock(Serialization::IWriteDataStream& stream, bool preset) const
{
  // The controller's getters used here are not const; the cast is there to reach them, and saving
  // only hands the settings to writers.
  auto& controller = const_cast<CMIDIController&>(m_midiController);
  bool ok = true;
  // The CC assignments are written where the persistency policy lets the
  // controller item go (its "locked" item keeps presets from loading them).
  bool skipWhenDefault = false;
  if (DataModel::SerializeObjectMetadata(stream, kMIDIControllerKey, &m_midiControllerInfo,
                                         &DataModel::CDataModelPersistencyPolicy::GetInstance(), &skipWhenDefault))
  {
    // While the input side follows the defaults, the flag alone is stored, because ReadMIDIBlock
    // then copies the assignments from the current defaults. The output side below works the same
    // way.
    ok = stream.WriteBool("MIDIInputDefault", m_midiInputDefault) && ok;
    if (!m_midiInputDefault)
    {
      ok = stream.WriteObject("MIDIInputSettings", CSettingsVector(controller.GetInputCCSettings())) && ok;
      ok = stream.WriteBool("midiOutForInputParamsEnabled", controller.GetMIDIOutForInputParamsEnabled()) && ok;
    }
    ok = stream.WriteBool("MIDIOutputDefault", m_midiOutputDefault) && ok;
    if (!m_midiOutputDefault)
      ok = stream.WriteObject("MIDIOutputSettings", CSettingsVector(controller.GetOutputCCSettings())) && ok;
  }
  if (preset)
    return ok;
  // The write stands to the left of && here and in the other writers, so an earlier failure does
  // not stop later items from being written while the failure is still reported.
  ok = stream.WriteInt("MIDIProgramChangeChannel", m_midiHandler.GetProgramChangeChannel()) && ok;
  ok = stream.WriteObject("MIDINextPresetSetting", controller.GetNextPresetTriggerItem()) && ok;
  ok = stream.WriteObject("MIDIPrevPresetSetting", controller.GetPrevPresetTriggerItem()) && ok;
  ok = stream.WriteObject("MIDINextBankSetting", controller.GetNextBankTriggerItem()) && ok;
  ok = stream.WriteObject("MIDIPrevBankSetting", controller.GetPrevBankTriggerItem()) && ok;
  ok = stream.WriteBool("cycleNextPrevPresetInBank", m_cycleInBank.load()) && ok;
  ok = stream.WriteBool("midiOutForProgramChangeEnabled", controller.GetMIDIOutForProgramChangeEnabled()) && ok;
  ok = stream.WriteBool("midiOutForBankSelectEnabled", controller.GetMIDIOutForBankSelectEnabled()) && ok;
  return ok;
}

// Wraps one of the two parameter lists in a CParamsBlock and writes it under the key. The const
// cast only satisfies the block's untyped owner pointer; with a null setter the block can be
// written but not read.
bool CAudioPluginInternalsBase::WriteParams(Serialization::IWriteDataStream& stream, const char* key,
                                            bool privateParams) const
{
  auto* self = const_cast<CAudioPluginInternalsBase*>(this);
  if (privateParams)
  {
    CParamsBlock block(
        self, GetPrivateInputParamsCount(), PrivateParamInfo,
        [](const void* owner, int i) {
          return static_cast<const CAudioPluginInternalsBase*>(owner)->GetPrivateInputParam(i).GetValue();
        },
        nullptr);
    return stream.WriteObject(key, block);
  }
  CParamsBlock block(
      self, m_inputParams->GetCount(), InputParamInfo,
      [](const void* owner, int i) {
        return static_cast<const CAudioPluginInternalsBase*>(owner)->m_inputParams->GetAt(i)->GetValue();
      },
      nullptr);
  return stream.WriteObject(key, block);
}

bool CAudioPluginInternalsBase::WriteObjectInputs(Serialization::IWriteDataStream& stream) const
{
  // The blocks only read the factories, which guard themselves.
  auto* self = const_cast<CAudioPluginInternalsBase*>(this);
  bool ok = true;
  // A plug-in without inputs of a kind writes no key for it, and ReadObjectInputs uses the same
  // test, so both sides agree on which blocks exist.
  if (m_inputStrings.GetCount() > 0)
    ok = stream.WriteObject("inputStrings", CStringsBlock(self->m_inputStrings)) && ok;
  if (m_inputCurves.GetCount() > 0)
    ok = stream.WriteObject("inputCurves", TInputObjectsSerializer<DataModel::Objects::IConstCurveInfo>(
                                               self->m_inputCurves)) &&
         ok;
  if (m_inputSurfaces.GetCount() > 0)
    ok = stream.WriteObject("inputSurfaces", TInputObjectsSerializer<DataModel::Objects::IConstSurfaceInfo>(
                                                 self->m_inputSurfaces)) &&
         ok;
  if (m_inputCustomProperties.GetCount() > 0)
    ok = stream.WriteObject("inputCustomProperties",
                            TInputObjectsSerializer<DataModel::Objects::IConstCustomPropertyInfo>(
                                self->m_inputCustomProperties)) &&
         ok;
  return ok;
}

// The readable flag is false for a full document too old to hold these blocks. All reads then go
// to an empty object, which makes ReadInputBlock reset each kind of input without looking at the
// real stream.
void CAudioPluginInternalsBase::ReadObjectInputs(const Serialization::IReadDataStream& stream, bool readable)
{
  const bool incremental = stream.IsIncremental();
  // A full document older than these blocks resets every input to its
  // default, as does a full document that lacks a block.
  const Serialization::CEmptyDataObject empty(false, stream.GetContext());
  const Serialization::IReadDataStream& source = readable ? stream : empty;
  if (m_inputStrings.GetCount() > 0)
  {
    CStringsBlock block(m_inputStrings, incremental);
    ReadInputBlock(source, "inputStrings", block);
  }
  if (m_inputCurves.GetCount() > 0)
  {
    TInputObjectsSerializer<DataModel::Objects::IConstCurveInfo> block(m_inputCurves, incremental);
    ReadInputBlock(source, "inputCurves", block);
  }
  if (m_inputSurfaces.GetCount() > 0)
  {
    TInputObjectsSerializer<DataModel::Objects::IConstSurfaceInfo> block(m_inputSurfaces, incremental);
    ReadInputBlock(source, "inputSurfaces", block);
  }
  if (m_inputCustomProperties.GetCount() > 0)
  {
    // One callback for the read: the values it creates are prepared for the
    // model and the audio set-up of this moment.
    CCustomPropertyValuePostCreateCallback rows(GetModelObjectProvider(), GetAudioInitSettings(), m_delayLoadHandlers,
                                                m_lockedCustomPropertyValues);
    // The block keeps the address of the callback, so the callback has to stay alive until
    // ReadInputBlock returns; both therefore live in this scope.
    TInputObjectsSerializer<DataModel::Objects::IConstCustomPropertyInfo> block(m_inputCustomProperties,
                                                                                incremental, &rows);
    ReadInputBlock(source, "inputCustomProperties", block);
  }
}

// Writes the blocks that DeSerializeFrom takes back, headed by the version its compatibility
// checks rely on. The context decides what goes in: a preset leaves out the I/O configuration,
// program name and preset path, while an init document leaves out only the first of these.
bool CAudioPluginInternalsBase::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  const SContext context = ReadContext(stream.GetContext());
  bool ok = stream.WriteInt("version", kStateVersion);
  if (IsIOConfigurationSelectable() && !context.preset && !context.init)
    ok = stream.WriteInt("selectedIOConfig", GetSelectedIOConfiguration()) && ok;
  if (!context.preset)
  {
    // The lock covers the program name alone and is released before the preset path is written.
    const Core::CScopedLock guard(m_programLock);
    ok = stream.WriteString("progName", m_programName.c_str()) && ok;
  }
  if (!context.preset)
    ok = WritePresetPath(stream) && ok;
  ok = WriteMIDIBlock(stream, context.preset) && ok;
  if (m_inputParams != nullptr && m_inputParams->GetCount() > 0)
    ok = WriteParams(stream, "inputParams", false) && ok;
  if (!m_privateParams.empty())
    ok = WriteParams(stream, "privInputParams", true) && ok;
  ok = WriteObjectInputs(stream) && ok;
  if (m_hasDSPState)
  {
    // The state object is fetched and written under one lock, the same one ReadStateBlocks holds
    // while it loads that object, so a save cannot see a half-loaded state.
    const Core::CScopedLock guard(m_dspStateLock);
    if (const Serialization::ISerializable* state = m_core->GetDSPState())
      ok = stream.WriteObject("internalDSPState", *state) && ok;
  }
  if (m_core->GetOutputParamsInfo().GetCount() > 0)
    ok = WriteOutputParamsMetadata(stream) && ok;
  ok = WriteModelState(stream) && ok;
  ok = WriteEditorState(stream) && ok;
  return ok;
}

// A controller without a "locked" item reads as 0.0, the same as an item whose value is 0. The
// object returned by GetLockedParam belongs to the caller, hence the unique_ptr.
double CAudioPluginInternalsBase::ReadControllerLockItem() const
{
  std::unique_ptr<DataModel::ICaptureParam> locked(DataModel::GetLockedParam(m_midiControllerInfo.GetMetadata()));
  return locked != nullptr ? locked->GetValue() : 0.0;
}

void CAudioPluginInternalsBase::WriteControllerLockItem(double value)
{
  std::unique_ptr<DataModel::ICaptureParam> locked(DataModel::GetLockedParam(m_midiControllerInfo.GetMetadata()));
  if (locked != nullptr)
    locked->SetValue(value);
}

// Takes the CC assignments only if the policy admits them and the context does not lock the
// controller. The remaining items are read only outside presets, again with the controller
// unlocked.
void CAudioPluginInternalsBase::ReadMIDIBlock(const Serialization::IReadDataStream& stream, bool controllerLocked)
{
  const SContext context = ReadContext(stream.GetContext());
  const bool full = !stream.IsIncremental();
  // A cell that locks its plug-in's controller keeps this plug-in's own
  // "locked" setting too.
  const double lockedBefore = ReadControllerLockItem();
  const bool readable = DataModel::DeSerializeObjectMetadata(
      stream, kMIDIControllerKey, &m_midiControllerInfo, &DataModel::CDataModelPersistencyPolicy::GetInstance());
  if (controllerLocked)
    WriteControllerLockItem(lockedBefore);
  if (readable && !controllerLocked)
  {
    bool followsDefaults = true;
    // The pattern for optional flags: a stored value is taken, a full document without the key
    // takes the value the variable was initialised with, and an incremental one changes nothing.
    // It counts on a failed read leaving the variable as it was.
    if (stream.ReadBool("MIDIInputDefault", followsDefaults) || full)
      m_midiInputDefault = followsDefaults;
    // The test uses the member, not the value just read, so an incremental document without the
    // flag acts on the current mode and copies the defaults again if the plug-in follows them.
    if (m_midiInputDefault)
      CopyInputCCDefaults();
    else
    {
      CSettingsVector settings(m_midiController.GetInputCCSettings());
      stream.ReadObject("MIDIInputSettings", settings);
      bool out = false;
      if (stream.ReadBool("midiOutForInputParamsEnabled", out) || full)
        m_midiController.SetMIDIOutForInputParamsEnabled(out);
    }
    // The variable still holds the input flag. Without this reset, a full document with
    // "MIDIInputDefault" false and no "MIDIOutputDefault" would switch the output side away from
    // its defaults as well.
    followsDefaults = true;
    if (stream.ReadBool("MIDIOutputDefault", followsDefaults) || full)
      m_midiOutputDefault = followsDefaults;
    if (m_midiOutputDefault)
      CopyOutputCCDefaults();
    else
    {
      CSettingsVector settings(m_midiController.GetOutputCCSettings());
      stream.ReadObject("MIDIOutputSettings", settings);
    }
  }
  if (context.preset || controllerLocked)
    return;
  int channel = -1;
  // The fallback below belongs to a failed read, not to a bad value: a stored 17 is ignored and
  // the current channel stays, while a full document without a channel takes the one from the
  // default settings, or -1 when there are none.
  if (stream.ReadInt("MIDIProgramChangeChannel", channel))
  {
    // A channel outside -1..16 would index past the per-channel tables.
    if (channel >= -1 && channel <= CMIDIInputHandler::kChannels)
      m_midiHandler.SetProgramChangeChannel(channel);
  }
  else if (full && m_formatName != "SelfBuiltin")
    m_midiHandler.SetProgramChangeChannel(m_defaults != nullptr ? m_defaults->GetProgramChangeChannel() : -1);
  const std::pair<const char*, CMIDIActionTriggerSetting*> triggers[] = {
      {"MIDINextPresetSetting", &m_midiController.GetNextPresetTriggerItem()},
      {"MIDIPrevPresetSetting", &m_midiController.GetPrevPresetTriggerItem()},
      {"MIDINextBankSetting", &m_midiController.GetNextBankTriggerItem()},
      {"MIDIPrevBankSetting", &m_midiController.GetPrevBankTriggerItem()},
  };
  // In a full document, an absent trigger goes back to a default-constructed setting, so an
  // assignment from the earlier state does not survive; an incremental document leaves it alone.
  for (const auto& [key, trigger] : triggers)
    if (!stream.ReadObject(key, *trigger) && full)
      *trigger = CMIDIActionTriggerSetting();
  bool flag = false;
  if (stream.ReadBool("cycleNextPrevPresetInBank", flag) || full)
    m_cycleInBank.store(flag);
  // Cleared before each reuse, so that a full document lacking this key turns the option off and
  // does not inherit the flag read just before.
  flag = false;
  if (stream.ReadBool("midiOutForProgramChangeEnabled", flag) || full)
    m_midiController.SetMIDIOutForProgramChangeEnabled(flag);
  flag = false;
  if (stream.ReadBool("midiOutForBankSelectEnabled", flag) || full)
    m_midiController.SetMIDIOutForBankSelectEnabled(flag);
}

// Applies the blocks in turn and returns false if a parameter block held an unusable value. It
// does not stop at that point, so by then much of the state has changed; DeSerializeFrom calls it
// a second time with a snapshot to go back.
bool CAudioPluginInternalsBase::ReadStateBlocks(const Serialization::IReadDataStream& stream, int version)
{
  const SContext context = ReadContext(stream.GetContext());
  const bool full = !stream.IsIncremental();
  bool corrupt = false;
  // An init document does contain a name and a path, but loading one keeps those the plug-in has
  // now.
  if (!context.preset && !context.init)
  {
    char* name = nullptr;
    // An absent name keeps the current one, even when the document is full.
    if (stream.ReadString("progName", name))
      SetProgramName(name);
    delete[] name;
    ReadPresetPath(stream);
  }
  ReadMIDIBlock(stream, context.controllerLocked);

  if (m_inputParams != nullptr && m_inputParams->GetCount() > 0)
  {
    CParamsBlock block(
        this, m_inputParams->GetCount(), InputParamInfo, nullptr,
        [](void* owner, int i, double value) {
          static_cast<CAudioPluginInternalsBase*>(owner)->m_inputParams->GetAt(i)->SetValue(value);
        },
        !full);
    // The block handles single parameters that are absent; this covers a full document from which
    // the block as a whole could not be read. An incremental one then leaves the parameters as
    // they are.
    if (!stream.ReadObject("inputParams", block) && full)
      ResetToDefaults();
    corrupt = corrupt || block.corrupt;
  }
  if (!m_privateParams.empty())
  {
    CParamsBlock block(
        this, GetPrivateInputParamsCount(), PrivateParamInfo, nullptr,
        [](void* owner, int i, double value) {
          static_cast<CAudioPluginInternalsBase*>(owner)->GetPrivateInputParam(i).SetValue(value);
        },
        !full);
    // A full document of version 2 never gets as far as looking for the key and resets the private
    // parameters. An incremental one is always read, since it may carry no version and would
    // otherwise count as version 0.
    const bool readable = version >= 3 || !full;
    if (!readable || (!stream.ReadObject("privInputParams", block) && full))
      ResetPrivateParams();
    corrupt = corrupt || block.corrupt;
  }
  ReadObjectInputs(stream, version >= 3 || !full);
  // A full document of version 3 or lower leaves the current DSP state in place; unlike the inputs
  // above, it is not reset.
  if (m_hasDSPState && (version >= 4 || !full))
  {
    const Core::CScopedLock guard(m_dspStateLock);
    Serialization::ISerializable* state = m_core->GetDSPState();
    // The flag is raised only after a successful read and with the lock still held, so whoever
    // sees it and then takes the lock finds the loaded state complete.
    if (state != nullptr && stream.ReadObject("internalDSPState", *state))
      m_restoreDSPState.store(true);
  }
  ReadOutputParamsMetadata(stream);
  ReadEditorState(stream);
  return !corrupt;
}

// Loads a document inside nested brackets: loading flag, paused model, state change and load
// captures. A rejected document runs through the same closing calls, so an early return added here
// would leave the model suspended and m_loading set.
bool CAudioPluginInternalsBase::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  m_loading.store(true);
  m_midiHandler.ForgetLastValues();
  // The model stays paused until its own entry is read, after the state lock
  // is released: the model's thread may be waiting for that lock, and the
  // model's entry is read on that thread.
  SuspendPluginModel();
  BeginStateChange();
  int version = 0;
  // An absent version is accepted and stays 0, which the checks in ReadStateBlocks treat as older
  // than 3. A version that is present but not an integer, such as "abc", makes the document
  // invalid, and no block is applied.
  bool valid = stream.ReadInt("version", version) || !IsPresent(stream, "version");
  int selectedIOConfig = -1;
  // Only looked up here, while the document is at hand; the selection itself is made after the
  // blocks have proved valid.
  const bool selectsIOConfig = valid && ReadSelectedIOConfiguration(stream, selectedIOConfig);
  BeginLoadCaptures();
  if (valid)
  {
    // What is there now, to go back to when the document proves corrupt
    // half-way: a failed read leaves the state as it was.
    Serialization::CMemDataObject before;
    TakeSnapshot(before);
    valid = ReadStateBlocks(stream, version);
    // The snapshot is read with the current version, so no version check skips or resets a block.
    // The result is not needed, as the document has already been rejected.
    if (!valid)
      ReadStateBlocks(before, kStateVersion);
  }
  // Out of range is ignored. Taken last, so a corrupt document changes
  // nothing; the preparation it causes waits for the last state change.
  if (valid && selectsIOConfig)
    SetSelectedIOConfiguration(selectedIOConfig);
  EndStateChange();
  if (valid)
    ReadModelState(stream);
  ResumePluginModel();
  EndLoadCaptures();
  m_loading.store(false);
  // Sent last, when the model runs again and m_loading is cleared, so listeners meet the finished
  // state; a rejected document sends nothing.
  if (valid)
    m_stateChanged.Notify();
  return valid;
}
namespace {
// The metadata form: "p0.meta", "p1.meta" ... of the output parameters, no
// count and no values. Read over the plug-in's own parameters; a full
// document lacking an item reads it as missing.
class COutputParamsMetadataSerializer : public virtual Serialization::ISerializable
{
public:
  explicit COutputParamsMetadataSerializer(const CAudioPluginInternalsBase::CParamInfos& infos) : m_infos(infos) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    const DataModel::IDataModelPersistencyPolicy& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
    for (int i = 0; i < m_infos.GetCount(); ++i)
    {
      bool skipWhenDefault = false;
      // Neither the result nor skipWhenDefault is used, because there is no value to write or
      // leave out after the metadata.
      DataModel::SerializeObjectMetadata(stream, ElementKey("p", i).c_str(), m_infos.GetAt(i), &policy,
                                         &skipWhenDefault);
    }
    return true;
  }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    const DataModel::IDataModelPersistencyPolicy& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
    for (int i = 0; i < m_infos.GetCount(); ++i)
      DataModel::DeSerializeObjectMetadata(stream, ElementKey("p", i).c_str(), m_infos.GetAt(i), &policy);
    return true;
  }

private:
  const CAudioPluginInternalsBase::CParamInfos& m_infos;
};
} // namespace

bool CAudioPluginInternalsBase::WriteOutputParamsMetadata(Serialization::IWriteDataStream& stream) const
{
  // The temporary serializer lasts until WriteObject returns, which is long enough for the
  // reference it holds.
  return stream.WriteObject("outputParams", COutputParamsMetadataSerializer(m_core->GetOutputParamsInfo()));
}

void CAudioPluginInternalsBase::ReadOutputParamsMetadata(const Serialization::IReadDataStream& stream)
{
  // Matches the test in SerializeTo: a plug-in without output parameters has no such block, so
  // there is nothing to read or reset.
  if (m_core->GetOutputParamsInfo().GetCount() < 1)
    return;
  COutputParamsMetadataSerializer block(m_core->GetOutputParamsInfo());
  ReadInputBlock(stream, "outputParams", block);
}

// Returns whether a selection is to be made, and sets the index only then. Presets, init documents
// and plug-ins without a selectable configuration never cause one.
bool CAudioPluginInternalsBase::ReadSelectedIOConfiguration(const Serialization::IReadDataStream& stream,
                                                            int& index) const
{
  const SContext context = ReadContext(stream.GetContext());
  if (!IsIOConfigurationSelectable() || context.preset || context.init)
    return false;
  int stored = -1;
  // The stored number is passed on unchecked; the range is left to SetSelectedIOConfiguration.
  if (stream.ReadInt("selectedIOConfig", stored))
  {
    index = stored;
    return true;
  }
  if (stream.IsIncremental())
    return false;
  // A full document without the key asks for -1 explicitly, so the configuration chosen before the
  // load does not simply carry over, whereas the incremental case above keeps it.
  index = -1;
  return true;
}
} // namespace Korva::Audio::Plugin

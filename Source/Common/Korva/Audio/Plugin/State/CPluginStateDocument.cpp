// The plug-in state document: the entries, their forms and the order of a
// read (see CPluginStateDocument.h).
#include "Korva/Audio/Plugin/State/CPluginStateDocument.h"

#include "Korva/Audio/Plugin/Internals/CCustomPropertyValuePostCreateCallback.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIInputHandler.h"
#include "Korva/Audio/Plugin/State/CStateChangeScope.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDataPath.h"
#include "Korva/Audio/Plugin/State/IPresetsManager.h"
#include "Korva/Audio/Plugin/State/TInputObjectsSerializer.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"
#include "Korva/DataModel/CObjectInfo.h"
#include "Korva/DataModel/Proxies/IObjectStateLock.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/NamedObjectPersistence.h"
#include "Korva/Serialization/DataObjects/CEmptyDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"
#include "Korva/System/Threads/CThread.h"
#include "Korva/System/Threads/RealtimeScope.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace Korva::Audio::Plugin {
namespace {
constexpr const char* kMIDIControllerKey = "MIDIController";
constexpr const char* kPresetPathKey = "currentPresetFilePath";
constexpr const char* kPresetRootKey = "currentPresetFileRoot";
// Where older factory presets lay, inside the factory presets folder.
constexpr const char* kLegacyFactoryFolder = "Factory Presets";
constexpr const char* kPresetContext = "Preset";
constexpr const char* kInitContext = "Init";

struct SContext
{
  bool preset = false;
  bool init = false;
  bool controllerLocked = false;
};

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

std::string ElementKey(const char* prefix, int index)
{
  return prefix + std::to_string(index);
}

// A key that holds something, whatever its type.
bool IsPresent(const Serialization::IReadDataStream& stream, const char* key)
{
  char* text = nullptr;
  const bool present = stream.ReadString(key, text);
  delete[] text;
  return present;
}

// One serialisable element per setting: "settingCount", "setting0" ...
class CSettingsVector : public virtual Serialization::ISerializable
{
public:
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
    for (int i = 0; i < m_settings.GetCount(); ++i)
      stream.ReadObject(ElementKey("setting", i).c_str(), Item(i));
    return true;
  }

private:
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
  CStringsBlock(CPluginStateDocument::CStringFactories& strings, bool incremental = false)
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
      const auto& factory = m_strings.GetItem(i);
      const std::string key = ElementKey("s", i);
      bool skipWhenDefault = false;
      if (!DataModel::SerializeObjectMetadata(stream, key.c_str(), &factory.GetObjectInfo(), &policy,
                                              &skipWhenDefault))
        continue;
      const std::unique_ptr<char[]> value(factory.CreateValue());
      // No string yet reads as the empty text.
      const char* text = value != nullptr ? value.get() : "";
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
      if (!DataModel::DeSerializeObjectMetadata(stream, key.c_str(), &factory.GetObjectInfo(), &policy))
        continue;
      char* text = nullptr;
      if (stream.ReadString(key.c_str(), text))
        factory.SetValue(text != nullptr ? text : "");
      else if (!incremental)
        factory.SetValue(factory.GetInfo().GetDefault());
      delete[] text;
    }
    int count = 0;
    return stream.ReadInt("count", count) || incremental;
  }

private:
  CPluginStateDocument::CStringFactories& m_strings;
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
  const Serialization::CEmptyDataObject empty(false, stream.GetContext());
  block.DeSerializeFrom(empty);
}


// The parameters a block writes or reads: their infos and their objects.
class IParamsRows
{
public:
  using CParam = IPluginStateOwner::CParam;
  virtual int GetCount() const = 0;
  virtual const DataModel::Objects::IConstParamInfo& GetInfo(int index) const = 0;
  virtual CParam& GetParam(int index) const = 0;
  virtual ~IParamsRows() = default;
};

// The host-facing input parameters, described by the plug-in's infos.
class CInputParamsRows : public IParamsRows
{
public:
  CInputParamsRows(IPluginStateOwner::CParams& params, const CPluginStateDocument::CParamInfos& infos)
      : m_params(params), m_infos(infos)
  {}
  int GetCount() const override { return m_params.GetCount(); }
  const DataModel::Objects::IConstParamInfo& GetInfo(int index) const override { return *m_infos.GetAt(index); }
  CParam& GetParam(int index) const override { return *m_params.GetAt(index); }

private:
  IPluginStateOwner::CParams& m_params;
  const CPluginStateDocument::CParamInfos& m_infos;
};

class CPrivateParamsRows : public IParamsRows
{
public:
  explicit CPrivateParamsRows(const CParameterTransfer::CPrivateParams& params) : m_params(params) {}
  int GetCount() const override { return static_cast<int>(m_params.size()); }
  const DataModel::Objects::IConstParamInfo& GetInfo(int index) const override
  {
    return m_params[static_cast<size_t>(index)]->GetInfo();
  }
  CParam& GetParam(int index) const override { return *m_params[static_cast<size_t>(index)]; }

private:
  const CParameterTransfer::CPrivateParams& m_params;
};

// The parameters: "count", then per parameter "p<i>.meta" (its metadata,
// when it has some) and "p<i>". The shared persistence policy decides which
// parameters a context stores and loads (a locked one, "Bypass" first of
// all, is not loaded from a preset) and whether one at its default is
// skipped.
class CParamsBlock : public virtual Serialization::ISerializable
{
public:
  explicit CParamsBlock(const IParamsRows& rows, bool incremental = false) : m_rows(rows), m_incremental(incremental)
  {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    const DataModel::IDataModelPersistencyPolicy& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
    bool ok = stream.WriteInt("count", m_rows.GetCount());
    for (int i = 0; i < m_rows.GetCount(); ++i)
    {
      const std::string key = ElementKey("p", i);
      const DataModel::Objects::IConstParamInfo& info = m_rows.GetInfo(i);
      bool skipWhenDefault = false;
      if (!DataModel::SerializeObjectMetadata(stream, key.c_str(), &info, &policy, &skipWhenDefault))
        continue;
      const double value = m_rows.GetParam(i).GetValue();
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
    for (int i = 0; i < m_rows.GetCount(); ++i)
    {
      const std::string key = ElementKey("p", i);
      const DataModel::Objects::IConstParamInfo& info = m_rows.GetInfo(i);
      if (!DataModel::DeSerializeObjectMetadata(stream, key.c_str(), &info, &policy))
        continue;
      double value = 0.0;
      if (stream.ReadDouble(key.c_str(), value) && std::isfinite(value))
        m_rows.GetParam(i).SetValue(value);
      else if (IsPresent(stream, key.c_str()))
        corrupt = true;
      else if (!incremental)
        m_rows.GetParam(i).SetValue(info.GetDefault());
    }
    int count = 0;
    return stream.ReadInt("count", count) || incremental;
  }

  bool corrupt = false;

private:
  const IParamsRows& m_rows;
  bool m_incremental;
};

// The metadata form: "p0.meta", "p1.meta" ... of the output parameters, no
// count and no values. Read over the plug-in's own parameters; a full
// document lacking an item reads it as missing.
class COutputParamsMetadataSerializer : public virtual Serialization::ISerializable
{
public:
  explicit COutputParamsMetadataSerializer(const CPluginStateDocument::CParamInfos& infos) : m_infos(infos) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    const DataModel::IDataModelPersistencyPolicy& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
    for (int i = 0; i < m_infos.GetCount(); ++i)
    {
      bool skipWhenDefault = false;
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
  const CPluginStateDocument::CParamInfos& m_infos;
};

// Root 0 is the factory presets folder, root 1 the user presets folder.
const char* RootFolder(const IAudioPluginDataPath& paths, int root)
{
  return root == 1 ? paths.GetUserPresetsFolder() : paths.GetFactoryPresetsFolder();
}

// Adopts a text handed out as a new[] copy; null becomes the empty text.
Core::CCharString TakeText(char* text)
{
  return text != nullptr ? Core::CCharString(text, /*takeOwnership=*/true) : Core::CCharString("");
}
} // namespace

CPluginStateDocument::CPluginStateDocument(IPluginStateOwner& owner, const SParts& parts)
    : m_owner(owner), m_parts(parts),
      m_loadedValues(static_cast<size_t>(parts.customProperties.GetCount()), nullptr)
{}

bool CPluginStateDocument::Write(Serialization::IWriteDataStream& stream) const
{
  KORVA_ASSERT_NOT_REALTIME("CPluginStateDocument::Write");
  return WriteDocument(stream, EModel::Write);
}

bool CPluginStateDocument::WriteDocument(Serialization::IWriteDataStream& stream, EModel model) const
{
  const SContext context = ReadContext(stream.GetContext());
  bool ok = stream.WriteInt("version", kVersion);
  if (m_owner.IsIOConfigurationSelectable() && !context.preset && !context.init)
    ok = stream.WriteInt("selectedIOConfig", m_owner.GetSelectedIOConfiguration()) && ok;
  if (!context.preset)
  {
    ok = stream.WriteString("progName", m_owner.GetProgramName().c_str()) && ok;
    ok = WritePresetPath(stream) && ok;
  }
  ok = WriteMIDIBlock(stream, context.preset) && ok;
  ok = WriteParams(stream) && ok;
  ok = WritePrivateParams(stream) && ok;
  ok = WriteObjectInputs(stream) && ok;
  ok = m_owner.WriteDSPState(stream, "internalDSPState") && ok;
  if (m_parts.outputInfos.GetCount() > 0)
    ok = WriteOutputParamsMetadata(stream) && ok;
  if (model == EModel::Write)
    ok = m_owner.WriteModelState(stream, "model") && ok;
  ok = m_owner.WriteEditorState(stream, "GUI") && ok;
  return ok;
}

bool CPluginStateDocument::WriteMIDIBlock(Serialization::IWriteDataStream& stream, bool preset) const
{
  CMIDIController& controller = m_parts.midiController;
  bool ok = true;
  // The CC assignments are written where the persistency policy lets the
  // controller item go (its "locked" item keeps presets from loading them).
  bool skipWhenDefault = false;
  if (DataModel::SerializeObjectMetadata(stream, kMIDIControllerKey, &m_parts.midiControllerInfo,
                                         &DataModel::CDataModelPersistencyPolicy::GetInstance(), &skipWhenDefault))
  {
    const bool inputDefault = m_owner.GetMIDIInputDefault();
    ok = stream.WriteBool("MIDIInputDefault", inputDefault) && ok;
    if (!inputDefault)
    {
      ok = stream.WriteObject("MIDIInputSettings", CSettingsVector(controller.GetInputCCSettings())) && ok;
      ok = stream.WriteBool("midiOutForInputParamsEnabled", controller.GetMIDIOutForInputParamsEnabled()) && ok;
    }
    const bool outputDefault = m_owner.GetMIDIOutputDefault();
    ok = stream.WriteBool("MIDIOutputDefault", outputDefault) && ok;
    if (!outputDefault)
      ok = stream.WriteObject("MIDIOutputSettings", CSettingsVector(controller.GetOutputCCSettings())) && ok;
  }
  if (preset)
    return ok;
  ok = stream.WriteInt("MIDIProgramChangeChannel", m_parts.midiHandler.GetProgramChangeChannel()) && ok;
  ok = stream.WriteObject("MIDINextPresetSetting", controller.GetNextPresetTriggerItem()) && ok;
  ok = stream.WriteObject("MIDIPrevPresetSetting", controller.GetPrevPresetTriggerItem()) && ok;
  ok = stream.WriteObject("MIDINextBankSetting", controller.GetNextBankTriggerItem()) && ok;
  ok = stream.WriteObject("MIDIPrevBankSetting", controller.GetPrevBankTriggerItem()) && ok;
  ok = stream.WriteBool("cycleNextPrevPresetInBank", m_owner.GetCycleInBank()) && ok;
  ok = stream.WriteBool("midiOutForProgramChangeEnabled", controller.GetMIDIOutForProgramChangeEnabled()) && ok;
  ok = stream.WriteBool("midiOutForBankSelectEnabled", controller.GetMIDIOutForBankSelectEnabled()) && ok;
  return ok;
}

bool CPluginStateDocument::WriteParams(Serialization::IWriteDataStream& stream) const
{
  IPluginStateOwner::CParams* params = m_owner.GetInputParams();
  if (params == nullptr || params->GetCount() < 1)
    return true;
  return stream.WriteObject("inputParams", CParamsBlock(CInputParamsRows(*params, m_parts.inputInfos)));
}

bool CPluginStateDocument::WritePrivateParams(Serialization::IWriteDataStream& stream) const
{
  if (m_parts.privateParams.empty())
    return true;
  return stream.WriteObject("privInputParams", CParamsBlock(CPrivateParamsRows(m_parts.privateParams)));
}

bool CPluginStateDocument::WriteObjectInputs(Serialization::IWriteDataStream& stream) const
{
  // The blocks only read the factories, which guard themselves.
  bool ok = true;
  if (m_parts.strings.GetCount() > 0)
    ok = stream.WriteObject("inputStrings", CStringsBlock(m_parts.strings)) && ok;
  if (m_parts.curves.GetCount() > 0)
    ok = stream.WriteObject("inputCurves", TInputObjectsSerializer<DataModel::Objects::IConstCurveInfo>(
                                               m_parts.curves)) &&
         ok;
  if (m_parts.surfaces.GetCount() > 0)
    ok = stream.WriteObject("inputSurfaces", TInputObjectsSerializer<DataModel::Objects::IConstSurfaceInfo>(
                                                 m_parts.surfaces)) &&
         ok;
  if (m_parts.customProperties.GetCount() > 0)
    ok = stream.WriteObject("inputCustomProperties",
                            TInputObjectsSerializer<DataModel::Objects::IConstCustomPropertyInfo>(
                                m_parts.customProperties)) &&
         ok;
  return ok;
}

bool CPluginStateDocument::WriteOutputParamsMetadata(Serialization::IWriteDataStream& stream) const
{
  return stream.WriteObject("outputParams", COutputParamsMetadataSerializer(m_parts.outputInfos));
}

Core::CCharString CPluginStateDocument::RelativeCurrentPresetPath(int& root) const
{
  root = -1;
  if (m_presets == nullptr)
    return Core::CCharString("");
  Core::CCharString path = TakeText(m_presets->GetCurrentPresetPath());
  System::NormalizePath(path);
  if (m_parts.dataPaths != nullptr && !path.IsEmpty())
    for (int candidate = 0; candidate < 2; ++candidate)
    {
      Core::CCharString relative = path;
      const char* folder = RootFolder(*m_parts.dataPaths, candidate);
      if (folder != nullptr && folder[0] != '\0' && System::MakeRelativePath(relative, folder))
      {
        root = candidate;
        path = relative;
        break;
      }
    }
  System::ConvertBackslashes(path);
  return path;
}

// The current preset's path is saved relative to the folder that holds it,
// so a session moved to another machine (or a data folder moved on this
// one) still names its preset.
bool CPluginStateDocument::WritePresetPath(Serialization::IWriteDataStream& stream) const
{
  int root = -1;
  const Core::CCharString path = RelativeCurrentPresetPath(root);
  bool ok = stream.WriteString(kPresetPathKey, path.GetBuffer());
  return stream.WriteInt(kPresetRootKey, root) && ok;
}

bool CPluginStateDocument::Read(const Serialization::IReadDataStream& stream)
{
  KORVA_ASSERT_NOT_REALTIME("CPluginStateDocument::Read");
  // The model stays paused until its own entry is read, after the state lock
  // is released: the model's thread may be waiting for that lock, and the
  // model's entry is read on that thread.
  m_owner.BeginStateRead();
  bool valid = false;
  {
    const CStateChangeScope change(m_owner, m_parts.transfer.GetLock());
    valid = ReadLocked(stream);
  }
  if (valid)
    m_owner.ReadModelState(stream, "model");
  m_owner.EndStateRead(valid);
  return valid;
}

bool CPluginStateDocument::ReadLocked(const Serialization::IReadDataStream& stream)
{
  int version = 0;
  bool valid = stream.ReadInt("version", version) || !IsPresent(stream, "version");
  int selectedIOConfig = -1;
  const bool selectsIOConfig = valid && ReadSelectedIOConfiguration(stream, selectedIOConfig);
  m_owner.BeginLoadCaptures();
  if (valid)
  {
    // What is there now, to go back to when the document proves corrupt
    // half-way: a failed read leaves the state as it was.
    Serialization::CMemDataObject before;
    WriteDocument(before, EModel::Leave);
    valid = ReadBlocksLocked(stream, version);
    if (!valid)
      ReadBlocksLocked(before, kVersion);
  }
  // Out of range is ignored. Taken last, so a corrupt document changes
  // nothing; the preparation it causes waits for the last state change.
  if (valid && selectsIOConfig)
    m_owner.SetSelectedIOConfiguration(selectedIOConfig);
  return valid;
}

bool CPluginStateDocument::ReadBlocksLocked(const Serialization::IReadDataStream& stream, int version)
{
  const SContext context = ReadContext(stream.GetContext());
  const bool full = !stream.IsIncremental();
  bool corrupt = false;
  if (!context.preset && !context.init)
  {
    char* name = nullptr;
    if (stream.ReadString("progName", name))
      m_owner.SetProgramName(name);
    delete[] name;
    ReadPresetPath(stream);
  }
  ReadMIDIBlock(stream, context.controllerLocked);

  IPluginStateOwner::CParams* params = m_owner.GetInputParams();
  if (params != nullptr && params->GetCount() > 0)
  {
    const CInputParamsRows rows(*params, m_parts.inputInfos);
    CParamsBlock block(rows, !full);
    if (!stream.ReadObject("inputParams", block) && full)
      m_owner.ResetInputsToDefaults();
    corrupt = corrupt || block.corrupt;
  }
  if (!m_parts.privateParams.empty())
  {
    const CPrivateParamsRows rows(m_parts.privateParams);
    CParamsBlock block(rows, !full);
    const bool readable = version >= 3 || !full;
    if (!readable || (!stream.ReadObject("privInputParams", block) && full))
      m_owner.ResetPrivateParams();
    corrupt = corrupt || block.corrupt;
  }
  ReadObjectInputsLocked(stream, version >= 3 || !full);
  if (version >= 4 || !full)
    m_owner.ReadDSPState(stream, "internalDSPState");
  ReadOutputParamsMetadata(stream);
  m_owner.ReadEditorState(stream, "GUI");
  return !corrupt;
}

double CPluginStateDocument::ReadControllerLockItem() const
{
  std::unique_ptr<DataModel::ICaptureParam> locked(
      DataModel::GetLockedParam(m_parts.midiControllerInfo.GetMetadata()));
  return locked != nullptr ? locked->GetValue() : 0.0;
}

void CPluginStateDocument::WriteControllerLockItem(double value)
{
  std::unique_ptr<DataModel::ICaptureParam> locked(
      DataModel::GetLockedParam(m_parts.midiControllerInfo.GetMetadata()));
  if (locked != nullptr)
    locked->SetValue(value);
}

void CPluginStateDocument::ReadMIDIBlock(const Serialization::IReadDataStream& stream, bool controllerLocked)
{
  const SContext context = ReadContext(stream.GetContext());
  const bool full = !stream.IsIncremental();
  CMIDIController& controller = m_parts.midiController;
  // A cell that locks its plug-in's controller keeps this plug-in's own
  // "locked" setting too.
  const double lockedBefore = ReadControllerLockItem();
  const bool readable = DataModel::DeSerializeObjectMetadata(stream, kMIDIControllerKey, &m_parts.midiControllerInfo,
                                                             &DataModel::CDataModelPersistencyPolicy::GetInstance());
  if (controllerLocked)
    WriteControllerLockItem(lockedBefore);
  if (readable && !controllerLocked)
  {
    bool followsDefaults = true;
    if (stream.ReadBool("MIDIInputDefault", followsDefaults) || full)
      m_owner.SetMIDIInputDefault(followsDefaults);
    if (m_owner.GetMIDIInputDefault())
      m_owner.CopyInputCCDefaults();
    else
    {
      CSettingsVector settings(controller.GetInputCCSettings());
      stream.ReadObject("MIDIInputSettings", settings);
      bool out = false;
      if (stream.ReadBool("midiOutForInputParamsEnabled", out) || full)
        controller.SetMIDIOutForInputParamsEnabled(out);
    }
    followsDefaults = true;
    if (stream.ReadBool("MIDIOutputDefault", followsDefaults) || full)
      m_owner.SetMIDIOutputDefault(followsDefaults);
    if (m_owner.GetMIDIOutputDefault())
      m_owner.CopyOutputCCDefaults();
    else
    {
      CSettingsVector settings(controller.GetOutputCCSettings());
      stream.ReadObject("MIDIOutputSettings", settings);
    }
  }
  if (context.preset || controllerLocked)
    return;
  int channel = -1;
  if (stream.ReadInt("MIDIProgramChangeChannel", channel))
  {
    // A channel outside -1..16 would index past the per-channel tables.
    if (channel >= -1 && channel <= CMIDIInputHandler::kChannels)
      m_parts.midiHandler.SetProgramChangeChannel(channel);
  }
  else if (full && m_owner.GetDefaultProgramChangeChannel(channel))
    m_parts.midiHandler.SetProgramChangeChannel(channel);
  const std::pair<const char*, CMIDIActionTriggerSetting*> triggers[] = {
      {"MIDINextPresetSetting", &controller.GetNextPresetTriggerItem()},
      {"MIDIPrevPresetSetting", &controller.GetPrevPresetTriggerItem()},
      {"MIDINextBankSetting", &controller.GetNextBankTriggerItem()},
      {"MIDIPrevBankSetting", &controller.GetPrevBankTriggerItem()},
  };
  for (const auto& [key, trigger] : triggers)
    if (!stream.ReadObject(key, *trigger) && full)
      *trigger = CMIDIActionTriggerSetting();
  bool flag = false;
  if (stream.ReadBool("cycleNextPrevPresetInBank", flag) || full)
    m_owner.SetCycleInBank(flag);
  flag = false;
  if (stream.ReadBool("midiOutForProgramChangeEnabled", flag) || full)
    controller.SetMIDIOutForProgramChangeEnabled(flag);
  flag = false;
  if (stream.ReadBool("midiOutForBankSelectEnabled", flag) || full)
    controller.SetMIDIOutForBankSelectEnabled(flag);
}

void CPluginStateDocument::ReadObjectInputsLocked(const Serialization::IReadDataStream& stream, bool readable)
{
  const bool incremental = stream.IsIncremental();
  // A full document older than these blocks resets every input to its
  // default, as does a full document that lacks a block.
  const Serialization::CEmptyDataObject empty(false, stream.GetContext());
  const Serialization::IReadDataStream& source = readable ? stream : empty;
  if (m_parts.strings.GetCount() > 0)
  {
    CStringsBlock block(m_parts.strings, incremental);
    ReadInputBlock(source, "inputStrings", block);
  }
  if (m_parts.curves.GetCount() > 0)
  {
    TInputObjectsSerializer<DataModel::Objects::IConstCurveInfo> block(m_parts.curves, incremental);
    ReadInputBlock(source, "inputCurves", block);
  }
  if (m_parts.surfaces.GetCount() > 0)
  {
    TInputObjectsSerializer<DataModel::Objects::IConstSurfaceInfo> block(m_parts.surfaces, incremental);
    ReadInputBlock(source, "inputSurfaces", block);
  }
  if (m_parts.customProperties.GetCount() > 0)
  {
    // One callback for the read: the values it creates are prepared for the
    // model and the audio set-up of this moment.
    CCustomPropertyValuePostCreateCallback rows(m_owner.GetModelObjectProvider(), m_owner.GetAudioInitSettings(),
                                                m_parts.delayLoadHandlers, m_loadedValues);
    TInputObjectsSerializer<DataModel::Objects::IConstCustomPropertyInfo> block(m_parts.customProperties,
                                                                                incremental, &rows);
    ReadInputBlock(source, "inputCustomProperties", block);
  }
}

void CPluginStateDocument::ReadOutputParamsMetadata(const Serialization::IReadDataStream& stream)
{
  if (m_parts.outputInfos.GetCount() < 1)
    return;
  COutputParamsMetadataSerializer block(m_parts.outputInfos);
  ReadInputBlock(stream, "outputParams", block);
}

// A relative path is put under the root it names (the factory folder when
// the root is unknown); with the legacy option, a factory preset missing
// there is looked for under "Factory Presets" too. A full document without
// a path leaves no current preset.
void CPluginStateDocument::ReadPresetPath(const Serialization::IReadDataStream& stream)
{
  if (m_presets == nullptr)
    return;
  char* stored = nullptr;
  const bool present = stream.ReadString(kPresetPathKey, stored);
  const Core::CCharString storedPath = TakeText(stored);
  Core::CCharString path;
  if (stream.IsIncremental() || (present && stored != nullptr))
  {
    int root = -1;
    const Core::CCharString current = RelativeCurrentPresetPath(root);
    stream.ReadInt(kPresetRootKey, root);
    path = present && stored != nullptr ? storedPath : current;
    System::NormalizePath(path);
    const IAudioPluginDataPath* paths = m_parts.dataPaths;
    if (!path.IsEmpty() && !System::IsAbsolutePath(path) && System::LeavesItsFolder(path.GetBuffer()))
    {
      // A state is a shared file: a path it puts under a root stays there,
      // or "Save" would write beside the user's files.
      const std::string message = std::string("The preset path ") + storedPath.GetString() +
                                  " of the state leaves its presets folder: the state names no preset file.";
      System::AddThreadLogMessage(Core::IMessageLog::kWarning, message.c_str());
      path.SetString("");
    }
    else if (!path.IsEmpty() && !System::IsAbsolutePath(path) && paths != nullptr)
    {
      const Core::CCharString relative = path;
      System::MakeAbsolutePath(path, RootFolder(*paths, root == 1 ? 1 : 0));
      if (m_owner.LooksForLegacyFactoryPresets() && !System::FileExists(path.GetBuffer()))
      {
        Core::CCharString legacy(paths->GetFactoryPresetsFolder());
        System::AppendPathElement(legacy, kLegacyFactoryFolder);
        Core::CCharString candidate = relative;
        System::MakeAbsolutePath(candidate, legacy.GetBuffer());
        if (System::FileExists(candidate.GetBuffer()))
          path = candidate;
      }
    }
  }
  const Core::CCharString before = TakeText(m_presets->GetCurrentPresetPath());
  if (!(before == path.GetBuffer()))
    m_presets->SetCurrentPresetPath(path.GetBuffer());
}

bool CPluginStateDocument::ReadSelectedIOConfiguration(const Serialization::IReadDataStream& stream, int& index) const
{
  const SContext context = ReadContext(stream.GetContext());
  if (!m_owner.IsIOConfigurationSelectable() || context.preset || context.init)
    return false;
  int stored = -1;
  if (stream.ReadInt("selectedIOConfig", stored))
  {
    index = stored;
    return true;
  }
  if (stream.IsIncremental())
    return false;
  index = -1;
  return true;
}

void CPluginStateDocument::UnlockLoadedValuesLocked()
{
  for (DataModel::IObjectStateLock*& lock : m_loadedValues)
  {
    if (lock != nullptr)
      lock->Unlock();
    lock = nullptr;
  }
}

} // namespace Korva::Audio::Plugin

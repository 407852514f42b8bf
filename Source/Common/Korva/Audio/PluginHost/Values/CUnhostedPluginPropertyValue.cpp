/*
 * Keeps the stored cell of a plug-in format that the program cannot run, and gives it back whole
 * on the next save. A fallback factory registered at start-up creates the value for each format
 * id. DeSerializeFrom copies the stream's keys into m_stored, and TakeReference then derives name,
 * path and id from that copy. SerializeTo writes only m_stored, so the derived fields never reach
 * a document.
 */
#include "Korva/Audio/PluginHost/Values/CUnhostedPluginPropertyValue.h"

#include "Korva/Audio/PluginHost/Loaders/PluginLoadErrors.h"
#include "Korva/Audio/PluginHost/Values/PluginReferences.h"
#include "Korva/Audio/PluginHost/Values/PluginValueClassIds.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/LevelCopy.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/System/Threads/CThread.h"

#include <cstring>

namespace Korva::Audio::PluginHost {

namespace {

struct SUnhostedFormat
{
  const char* classId;
  const char* kind;
};

constexpr SUnhostedFormat kFormats[] = {
    {kVSTPluginValueClassId, "VST"},
    {kVST3PluginValueClassId, "VST3"},
    {kAUPluginValueClassId, "Audio Unit"},
};

// Stands in for the formats' own value factories where they are not linked.
class CUnhostedValueFactory : public Runtime::IObjectFactory
{
public:
  void* CreateObject(const char* classId, const char* interfaceId) override
  {
    const SUnhostedFormat* format = Find(classId);
    if (format == nullptr || interfaceId == nullptr)
      return nullptr;
    // Decides which interface pointer is returned. An unknown class id or interface id ends in
    // null before anything is allocated.
    const bool asValue = std::strcmp(interfaceId, DataModel::Objects::IDynamicPropertyValue::GetInterfaceId()) == 0;
    if (!asValue && std::strcmp(interfaceId, IAudioPluginPropertyValue::GetInterfaceId()) != 0)
      return nullptr;
    // The value is cast to the requested interface before it becomes a void pointer. Its base
    // classes can lie at different addresses, so the caller may cast back only to the interface it
    // asked for.
    auto* value = new CUnhostedPluginPropertyValue(format->classId, format->kind);
    if (asValue)
      return static_cast<DataModel::Objects::IDynamicPropertyValue*>(value);
    return static_cast<IAudioPluginPropertyValue*>(value);
  }

  bool Register()
  {
    bool registered = true;
    // Three formats with two interfaces each make six registrations. The call stands left of the
    // && so that one failure does not skip the rest; the result is true only if all six succeed.
    for (const SUnhostedFormat& format : kFormats)
      for (const char* interfaceId :
           {DataModel::Objects::IDynamicPropertyValue::GetInterfaceId(), IAudioPluginPropertyValue::GetInterfaceId()})
        registered = Runtime::RegisterFallbackObjectFactory(format.classId, interfaceId, this) && registered;
    return registered;
  }

private:
  static const SUnhostedFormat* Find(const char* classId)
  {
    if (classId == nullptr)
      return nullptr;
    for (const SUnhostedFormat& format : kFormats)
      if (std::strcmp(classId, format.classId) == 0)
        return &format;
    return nullptr;
  }
};

// Defined before the flag below, whose initialiser registers this object's address. Being static,
// the factory outlives the values it creates during the run.
CUnhostedValueFactory g_factory;
const bool g_factoryRegistered = g_factory.Register();

std::string ReadText(const Serialization::IReadDataStream& stream, const char* key)
{
  std::string text;
  (void)ReadReferenceText(stream, key, text);
  return text;
}

} // namespace

// The reason is fixed for the life of the value. Kind "VST3" begins it with "This program does not
// host VST3 plug-ins.", and a null kind puts "such" in that place.
CUnhostedPluginPropertyValue::CUnhostedPluginPropertyValue(const char* classId, const char* kind)
    : m_classId(classId != nullptr ? classId : ""),
      m_reason(std::string("This program does not host ") + (kind != nullptr ? kind : "such") +
               " plug-ins. The cell keeps the plug-in and its settings as they were saved, for a program that "
               "hosts them.")
{
}

CUnhostedPluginPropertyValue::CUnhostedPluginPropertyValue(const CUnhostedPluginPropertyValue& source)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      DSP::IAudioInit(), Plugin::IPreferencesConnect(), Plugin::IMetadataConnect(), IAudioPluginPropertyValue(),
      IAudioProcessingOptions(), Core::ILock(), DataModel::IObjectStateLock(), TPluginPropertyValue(source),
      m_classId(source.m_classId), m_reason(source.m_reason), m_stored(source.m_stored), m_name(source.m_name),
      m_id(source.m_id), m_path(source.m_path)
{
}

CUnhostedPluginPropertyValue::~CUnhostedPluginPropertyValue() = default;

const std::string& CUnhostedPluginPropertyValue::GetReason() const
{
  (void)g_factoryRegistered;
  return m_reason;
}

bool CUnhostedPluginPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  (void)m_stored.WriteTo(stream);
  return true;
}

bool CUnhostedPluginPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // An undo step's patch changes the keys it names; a full document
  // replaces them all.
  if (!stream.IsIncremental())
    m_stored.Clear();
  const bool copied = Serialization::CopyLevel(stream, m_stored);
  // Reads from m_stored, not from the stream: a patch that names only the path still leaves the
  // name and id of the earlier read in force.
  TakeReference();
  // Undo patches are not reported, only a full read that copied its keys while external loading is
  // on. TakeReference has to come first, since the log line and the report use the name and path
  // it sets.
  if (copied && !stream.IsIncremental() && IsExternalLoadingOn(stream))
  {
    // Read with no message log at hand, as the formats' own lines are.
    System::AddThreadLogMessage(Core::IMessageLog::kError,
                                MakePluginLoadFailureLine(m_path.c_str(), m_reason).c_str());
    ReportMissingPlugin(m_name.c_str(), m_path.c_str());
  }
  return copied || stream.IsIncremental();
}

void CUnhostedPluginPropertyValue::TakeReference()
{
  m_name = ReadText(m_stored, "pluginName");
  m_path = ReadText(m_stored, "path");
  m_id = ReadText(m_stored, "pluginID");
  // The fallback name is only for display and is not added to m_stored, so a save does not gain a
  // pluginName key.
  if (m_name.empty())
    m_name = PluginNameFromPath(m_path);
}

} // namespace Korva::Audio::PluginHost

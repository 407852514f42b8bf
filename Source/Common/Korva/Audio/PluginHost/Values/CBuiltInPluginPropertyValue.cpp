/*
 * Holds one built-in plug-in for a property value and moves its state between the running
 * instance, a pending XML text and the data streams. SetPlugin is the centre: LoadPluginById and
 * ReloadPlugin work through it, and DeSerializeFrom works through those two. Detaching turns the
 * state of the departing plug-in into m_pendingState, and the next attach feeds that text to the
 * new one. SerializeTo writes the live state while a plug-in is held and the pending text
 * otherwise. The host controller lock, taken from the connected metadata, alters how the state of
 * a preset is read.
 */
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Values/PluginReferences.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/PluginHost/Loaders/PluginLoadErrors.h"
#include "Korva/Audio/Plugin/State/ApplicativeContext.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/PluginHost/Values/BuiltInPlugins.h"
#include "Korva/Audio/PluginHost/Values/TPluginValueFactory.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Runtime/INamedObjectsFactory.h"
#include "Korva/Serialization/Streams/Base64.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <cstring>

namespace Korva::Audio::PluginHost {

namespace {

constexpr const char* kStateRoot = "Root";


// The value's factory in the object registry, under its class id for both
// interfaces a reader asks it for.
TPluginValueFactory<CBuiltInPluginPropertyValue> g_valueFactory;
// Runs with the static initialisation of this file. It has to stand below g_valueFactory, since
// statics of one file are built in order and Register needs the finished object.
const bool g_valueFactoryRegistered = g_valueFactory.Register();

} // namespace

CBuiltInPluginPropertyValue::CBuiltInPluginPropertyValue()
{
  (void)g_valueFactoryRegistered;
}

CBuiltInPluginPropertyValue::CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue& source)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      DSP::IAudioInit(), Plugin::IPreferencesConnect(), Plugin::IMetadataConnect(), IAudioPluginPropertyValue(),
      IAudioProcessingOptions(), Core::ILock(), DataModel::IObjectStateLock(), TPluginPropertyValue(source),
      m_pluginName(source.m_pluginName), m_pluginID(source.m_pluginID),
      m_pendingState(source.m_pendingState != nullptr ? std::make_unique<std::string>(*source.m_pendingState)
                                                      : nullptr),
      m_hostControllerLocked(source.m_hostControllerLocked), m_loadError(source.m_loadError)
{
  // The pointer was copied, not the holder, so the copy takes a reference of its own, which its
  // destructor gives back. The pending text is duplicated instead, so each value can restore or
  // drop its text alone.
  if (m_hostControllerLocked != nullptr)
    m_hostControllerLocked->AddRef();
}

CBuiltInPluginPropertyValue::~CBuiltInPluginPropertyValue()
{
  ReleaseHostControllerLocked();
}

const char* CBuiltInPluginPropertyValue::GetPluginName() const
{
  if (Plugin::IAudioPlugin* plugin = GetHeldPlugin())
    return plugin->GetProductInfo().GetName();
  return m_pluginName.c_str();
}

const char* CBuiltInPluginPropertyValue::GetPluginId() const
{
  // The text is rebuilt on each call, even through a const value, so the returned pointer holds
  // only until the next call or the end of the value. An id of X gives the class id, a hyphen and
  // X.
  auto& fullId = const_cast<std::string&>(m_fullId);
  fullId = std::string(GetClassId()) + "-" + m_pluginID;
  return fullId.c_str();
}

// ---------------------------------------------------------------------------
// Metadata

void CBuiltInPluginPropertyValue::ReleaseHostControllerLocked()
{
  if (m_hostControllerLocked != nullptr)
    m_hostControllerLocked->Release();
  m_hostControllerLocked = nullptr;
}

void CBuiltInPluginPropertyValue::ConnectMetadata(Runtime::INamedObjectsFactory* metadata)
{
  CAudioPluginPropertyValue::ConnectMetadata(metadata);
  // Comes before the null check, so that connecting twice does not leak a reference and connecting
  // null leaves the value unlocked.
  ReleaseHostControllerLocked();
  if (metadata == nullptr)
    return;
  void* object = metadata->CreateObject("host_controller_locked", DataModel::Ids::kIConstCaptureParam, nullptr);
  if (object != nullptr)
    m_hostControllerLocked = new CControllerLockedItem(static_cast<Plugin::IAudioProcessor::CConstParam*>(object));
}

void CBuiltInPluginPropertyValue::DisconnectMetadata(Runtime::INamedObjectsFactory* metadata)
{
  CAudioPluginPropertyValue::DisconnectMetadata(metadata);
  ReleaseHostControllerLocked();
}

bool CBuiltInPluginPropertyValue::IsHostControllerLocked() const
{
  return m_hostControllerLocked != nullptr && m_hostControllerLocked->Get()->GetValue() != 0;
}

// ---------------------------------------------------------------------------
// The plug-in

bool CBuiltInPluginPropertyValue::WriteStateText(std::string& text) const
{
  Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  if (plugin == nullptr)
    return false;
  Serialization::CXmlDataObject document(kStateRoot, 0);
  if (!plugin->SerializeTo(document))
    return false;
  // SaveToString hands over an array that is freed here on both paths, even when it reports
  // failure. The caller's text is assigned only on success.
  char* printed = nullptr;
  if (!document.SaveToString(printed) || printed == nullptr)
  {
    delete[] printed;
    return false;
  }
  text = printed;
  delete[] printed;
  return true;
}

bool CBuiltInPluginPropertyValue::ReadStateText(const std::string& text, const void* streamContext)
{
  Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  Serialization::CXmlDataObject document(kStateRoot, 0);
  if (plugin == nullptr || !document.LoadFromString(text.c_str(), text.size()))
    return false;
  // A preset loaded while the host controller is locked leaves the
  // plug-in's MIDI control settings as they are.
  Containers::CNamedAttributes lockedContext;
  if (Plugin::IsPresetContext(static_cast<const Containers::IConstNamedAttributes*>(streamContext)) &&
      IsHostControllerLocked())
  {
    // lockedContext is declared outside this block because the document gets its address: it must
    // still exist when the plug-in reads the document below.
    lockedContext.SetValue("host_controller_locked", "true");
    // Contexts travel as the attributes' interface: readers cast back to it.
    document.SetContext(static_cast<const Containers::IConstNamedAttributes*>(&lockedContext));
  }
  return plugin->DeSerializeFrom(document);
}

void CBuiltInPluginPropertyValue::SetPlugin(Plugin::IAudioPlugin* plugin, const char* id)
{
  if (plugin == nullptr)
  {
    // After a detach m_pendingState is never null, even if no plug-in was held. DeSerializeFrom
    // relies on this to have a place for the state of a plug-in that could not be created.
    if (m_pendingState == nullptr)
      m_pendingState = std::make_unique<std::string>();
    std::string text;
    // Must run before AttachPlugin, while the old plug-in can still be asked. With none held this
    // answers false and the text kept from an earlier detach stays, so detaching twice loses
    // nothing.
    if (WriteStateText(text))
      *m_pendingState = std::move(text);
  }
  m_pluginID = id != nullptr ? id : "";
  AttachPlugin(plugin);
  if (plugin == nullptr)
    return;
  m_pluginName = plugin->GetProductInfo().GetName();
  m_loadError.clear();
  // ReadStateText works on the held plug-in, hence after AttachPlugin. The text is dropped
  // afterwards because from here on the plug-in itself supplies the state.
  if (m_pendingState != nullptr)
  {
    (void)ReadStateText(*m_pendingState, nullptr);
    m_pendingState.reset();
  }
  if (IsAudioSetUp())
    InitializePlugin(false);
}

bool CBuiltInPluginPropertyValue::LoadPluginById(const char* id)
{
  const std::string classId = id != nullptr ? id : "";
  // Copy first: id may be the value's own identifier.
  Plugin::IAudioPlugin* plugin = nullptr;
  if (IsBuiltInPlugin(classId.c_str()))
    plugin = static_cast<Plugin::IAudioPlugin*>(
        Runtime::CreateObject(classId.c_str(), Plugin::IAudioPlugin::GetInterfaceId()));
  // Compares addresses, not text. Only a call that passes the buffer of m_pluginID itself, as
  // ReloadPlugin does, counts as a reload and keeps the pending state; an equal id held in another
  // string is treated as a different plug-in.
  if (id != m_pluginID.c_str())
  {
    // The state of another plug-in is never restored into this one.
    m_pluginName.clear();
    if (plugin != nullptr)
      m_pendingState.reset();
  }
  SetPlugin(plugin, classId.c_str());
  // Set after SetPlugin, which clears the error only when it attaches something. An unregistered
  // id X gives "Not a built-in plug-in: X".
  if (plugin == nullptr)
    m_loadError = classId.empty() ? std::string("No built-in plug-in identifier")
                                  : (IsBuiltInPlugin(classId.c_str()) ? "The built-in plug-in could not be created: "
                                                                      : "Not a built-in plug-in: ") +
                                        classId;
  return GetHeldPlugin() != nullptr;
}

void CBuiltInPluginPropertyValue::ReloadPlugin()
{
  // Detaching first moves the live state into m_pendingState; the load that follows passes the
  // value's own id, so that state is restored into the new instance.
  SetPlugin(nullptr, m_pluginID.c_str());
  (void)LoadPluginById(m_pluginID.c_str());
}

// ---------------------------------------------------------------------------
// Stored form

std::string CBuiltInPluginPropertyValue::StateKey(const std::string& pluginID)
{
  // The id is part of the key, so a state is found only under the plug-in that wrote it. Id ABC
  // encodes "pluginABC" and gives cGx1Z2luQUJD.
  const std::string key = "plugin" + pluginID;
  char* encoded = Serialization::EncodeBase64(key.data(), key.size());
  std::string result = encoded != nullptr ? encoded : "";
  delete[] encoded;
  return result;
}

bool CBuiltInPluginPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  (void)WriteOptions(stream);
  (void)stream.WriteString("type", "Builtin");
  (void)stream.WriteString("pluginID", m_pluginID.c_str());
  const bool held = GetHeldPlugin() != nullptr;
  (void)stream.WriteBool("savedState", held || m_pendingState != nullptr);
  std::string text;
  // A held plug-in is asked for its state now, and the key is left out if it cannot write one.
  // Without a plug-in the pending text goes out as it came in.
  if (held ? WriteStateText(text) : m_pendingState != nullptr)
    (void)stream.WriteString(StateKey(m_pluginID).c_str(), held ? text.c_str() : m_pendingState->c_str());
  (void)stream.WriteString("pluginName", GetPluginName());
  return true;
}

bool CBuiltInPluginPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  bool changed = ReadOptions(stream);
  std::string text;
  bool ok = ReadReferenceText(stream, "type", text);

  std::string id;
  if (ReadReferenceText(stream, "pluginID", id))
  {
    if (id != m_pluginID)
    {
      (void)LoadPluginById(id.c_str());
      // The options were read before this load, so the new instance was attached with them in
      // place and the reload below would only repeat the work.
      changed = false;
    }
  }
  else
    ok = false;

  // Same plug-in, new options: it is built again, and its current state travels through
  // m_pendingState.
  if (GetHeldPlugin() != nullptr && changed && IsAudioSetUp())
    ReloadPlugin();

  bool savedState = false;
  const bool hasSavedState = stream.ReadBool("savedState", savedState);
  if (!hasSavedState)
    ok = false;
  // A full document is searched for a state only if savedState is true. An incremental one may
  // name the state without the flag, so there a missing flag still leads to a look. The key needs
  // m_pluginID, which is why the id is handled first.
  if ((hasSavedState && savedState) || (!hasSavedState && stream.IsIncremental()))
  {
    std::string state;
    bool statePart = ReadReferenceText(stream, StateKey(m_pluginID).c_str(), state);
    if (statePart && GetHeldPlugin() != nullptr)
      statePart = ReadStateText(state, stream.GetContext());
    else if (statePart && m_pendingState != nullptr)
      *m_pendingState = std::move(state);
    if (!statePart)
      ok = false;
  }

  // Read after the load, because LoadPluginById clears m_pluginName for a new id. An incremental
  // stream without the key leaves the name alone.
  std::string name;
  if (ReadReferenceText(stream, "pluginName", name))
    m_pluginName = std::move(name);
  else if (!stream.IsIncremental())
    m_pluginName.clear();

  // The cell reports a stored plug-in it cannot hold, by the name stored.
  if (GetHeldPlugin() == nullptr)
  {
    m_loadError = (m_pluginName.empty() ? m_pluginID : m_pluginName) + ": " +
                  (m_loadError.empty() ? std::string("Plug-In Missing!") : m_loadError);
    // A value without an id still gets its load error but is not reported as a missing plug-in.
    if (!m_pluginID.empty())
      ReportMissingPlugin((m_pluginName.empty() ? m_pluginID : m_pluginName).c_str(), nullptr);
  }
  // A full document needs type, pluginID, savedState and, when that flag is true, a readable
  // state; a missing name is tolerated. An incremental stream always succeeds.
  return ok || stream.IsIncremental();
}

} // namespace Korva::Audio::PluginHost

/*
 * Keeps a document's reference to a VST2 module (path, unique id, name, state) and opens the
 * plug-in behind it when loading is on. Reading runs from DeSerializeFrom through
 * TakeDocumentModule to OpenPlugin, or to AttachAdapter with null when nothing may be opened; the
 * saved state is read after that, into the plug-in or into m_state. While no plug-in is held,
 * m_state carries the sound, so that writing the document again keeps it. Path translation and the
 * folder check use m_folders, so RebuildFolders has to run before them.
 */
#include "Korva/Audio/VSTHost/CVSTPluginPropertyValue.h"

#include "Korva/Audio/PluginHost/CAudioPluginWrapper.h"
#include "Korva/Audio/PluginHost/CPluginPathCache.h"
#include "Korva/Audio/PluginHost/PluginReferences.h"
#include "Korva/Audio/PluginHost/TPluginValueFactory.h"
#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/VSTMovedBundleSearch.h"
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"
#include "Korva/Audio/VSTHost/VSTScanRecords.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/CaptureObjectTypes.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/IReadDataStream.h"
#include "Korva/Serialization/IWriteDataStream.h"
#include "Korva/System/FileSystem.h"
#include "Korva/System/PathUtilities.h"

#include <cstring>
#include <vector>

namespace Korva::Audio::VSTHost {

namespace {

// Modules are single ".so" files here; some come as a ".vst" folder holding
// one, which the bundle loader opens as well.
constexpr const char* kFolderBundleExtension = "vst";

using PluginHost::IsExternalLoadingOn;
using PluginHost::ReadReferenceText;

bool IsUsable(const std::string& path) { return PluginHost::IsUsablePluginPath(path); }

PluginHost::TPluginValueFactory<CVSTPluginPropertyValue> g_valueFactory;
// Runs during static initialisation; g_valueFactory is defined above it in the same unit and is
// therefore constructed first.
const bool g_valueFactoryRegistered = g_valueFactory.Register();

} // namespace

CVSTPluginPropertyValue::CVSTPluginPropertyValue()
{
  (void)g_valueFactoryRegistered;
}

// The stored state is cloned, so the two values never share one. m_folders is left out because
// reading and writing both rebuild it before use.
CVSTPluginPropertyValue::CVSTPluginPropertyValue(const CVSTPluginPropertyValue& source)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      DSP::IAudioInit(), Plugin::IPreferencesConnect(), Plugin::IMetadataConnect(),
      PluginHost::IAudioPluginPropertyValue(), PluginHost::IAudioProcessingOptions(), Core::ILock(),
      DataModel::IObjectStateLock(), PluginHost::CAudioPluginPropertyValue(source), m_path(source.m_path),
      m_pluginName(source.m_pluginName), m_uniqueID(source.m_uniqueID),
      m_foldersPreference(source.m_foldersPreference),
      m_state(source.m_state != nullptr ? std::make_unique<CVSTStateData>(*source.m_state) : nullptr),
      m_autoScaleEditor(source.m_autoScaleEditor), m_loadError(source.m_loadError)
{}

CVSTPluginPropertyValue::~CVSTPluginPropertyValue() = default;

const void* CVSTPluginPropertyValue::GetInterface(const char* interfaceId) const
{
  return GetInterfaceOf(interfaceId, GetClassId(), this);
}

void* CVSTPluginPropertyValue::GetInterface(const char* interfaceId)
{
  return GetInterfaceOf(interfaceId, GetClassId(), this);
}

DataModel::Objects::IDynamicPropertyValue* CVSTPluginPropertyValue::Clone() const
{
  return new CVSTPluginPropertyValue(*this);
}

// The name, the stored state and the load error are not compared here.
bool CVSTPluginPropertyValue::IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const
{
  if (!CAudioPluginPropertyValue::IsEqual(other))
    return false;
  const auto* vst = static_cast<const CVSTPluginPropertyValue*>(other.GetInterface(GetClassId()));
  return vst != nullptr && vst->m_uniqueID == m_uniqueID && vst->m_path == m_path &&
         vst->m_autoScaleEditor == m_autoScaleEditor;
}

CVSTPluginAdapter* CVSTPluginPropertyValue::GetAdapter() const
{
  return PluginHost::UnwrappedAdapter<CVSTPluginAdapter>(GetHeldPlugin());
}

const char* CVSTPluginPropertyValue::GetPluginName() const
{
  return PluginHost::ReferenceName(GetHeldPlugin(), m_pluginName, m_path, m_nameText);
}

const char* CVSTPluginPropertyValue::GetPluginId() const
{
  // The returned pointer refers to m_idText, so it is good until the next call on this value.
  m_idText = std::to_string(m_uniqueID);
  return m_idText.c_str();
}

// ---------------------------------------------------------------------------
// Folders

void CVSTPluginPropertyValue::ConnectPreferences(Runtime::INamedObjectsFactory* preferences)
{
  m_foldersPreference = GetVSTFoldersPreference(preferences);
}

void CVSTPluginPropertyValue::DisconnectPreferences(Runtime::INamedObjectsFactory*)
{
  m_foldersPreference.reset();
}

void CVSTPluginPropertyValue::RebuildFolders() const
{
  // Starting from an empty list keeps repeated calls from piling up folders. A connected
  // preference wins even when its text is null or empty: the default folders are used only without
  // a preference.
  m_folders = System::CPathList();
  if (m_foldersPreference != nullptr)
  {
    const char* text = m_foldersPreference->GetValue();
    m_folders.AddPaths(text != nullptr ? text : "", ';');
  }
  else
    m_folders.AddPaths(GetDefaultVSTFolders().c_str(), ';');
}

std::string CVSTPluginPropertyValue::ToStoredPath(const std::string& path, const System::CPathList& folders)
{
  return PluginHost::ToStoredPluginPath(path, folders);
}

// Stored paths lack their extension, so each known one is tried: "Foo" becomes Foo plus the module
// file extension, then "Foo.vst". A relative path is looked up in the folders, an absolute one is
// taken as it is. When neither file exists the first candidate is returned, so that the caller
// still has a path to search for and to write back.
std::string CVSTPluginPropertyValue::FromStoredPath(const std::string& text, const System::CPathList& folders)
{
  std::string first;
  for (const char* extension : {GetVSTFileExtension(), kFolderBundleExtension})
  {
    Core::CCharString path((text + "." + extension).c_str());
    System::NormalizePath(path);
    if (!System::IsAbsolutePath(path))
      (void)folders.FindFile(path, true, 0);
    if (first.empty())
      first = path.GetString();
    if (System::FileExists(path.GetString()))
      return path.GetString();
  }
  return first;
}

bool CVSTPluginPropertyValue::IsAllowedDocumentPath(const std::string& path) const
{
  Core::CCharString inside(path.c_str());
  return m_folders.IndexOf(inside) >= 0 || IsScannedVSTPath(path);
}

// Goes from cheap to costly: the path itself, then the cache of earlier moves, then the folder
// search. When all fail the given path comes back, so the document's reference is not lost.
std::string CVSTPluginPropertyValue::Relocated(const std::string& path, int32_t uniqueID) const
{
  // A module that is there is the one the document names, also outside the
  // folders (then it is kept but not loaded): only a lost one is looked for.
  // Trading it for a module of the same name elsewhere would point a scan
  // record at another file, and its clean-up would delete the record.
  if (IsUsable(path))
    return path;
  PluginHost::CPluginPathCache& cache = PluginHost::GetVSTPathCache();
  std::string cached;
  // A cached answer is tested again, because the module may have gone or the folders may have
  // changed since it was stored.
  if (cache.TryGet(path, cached) && IsUsable(cached) && IsAllowedDocumentPath(cached))
    return cached;
  std::vector<std::string> folders;
  for (int i = 0; i < m_folders.GetCount(); ++i)
    folders.emplace_back(m_folders.GetPath(i));
  const std::string found = FindMovedVSTBundle(path, uniqueID, folders);
  if (found.empty())
    return path;
  if (found != path)
    cache.Insert(path, found);
  return found;
}

// ---------------------------------------------------------------------------
// The plug-in

void CVSTPluginPropertyValue::AttachAdapter(CVSTPluginAdapter* adapter, const std::string& path, int32_t uniqueID)
{
  // Letting a plug-in go first saves its state into m_state. This has to happen before m_uniqueID
  // is overwritten below, as the comparison needs the old id: state is taken from the held plug-in
  // only if the reference goes on naming the same one.
  if (adapter == nullptr)
  {
    if (m_state == nullptr)
      m_state = std::make_unique<CVSTStateData>();
    if (Plugin::IAudioPlugin* plugin = GetHeldPlugin(); plugin != nullptr && uniqueID == m_uniqueID)
      (void)plugin->SerializeTo(m_state->GetData());
  }
  m_path = path;
  m_uniqueID = uniqueID;
  if (adapter == nullptr)
  {
    AttachPlugin(nullptr);
    return;
  }
  AttachPlugin(adapter);
  m_uniqueID = adapter->GetEffect()->uniqueID;
  m_pluginName = adapter->GetProductInfo().GetName();
  m_loadError.clear();
  // Initialisation comes before the stored state is restored; the argument is true only when no
  // stored state follows.
  if (IsAudioSetUp())
    InitializePlugin(m_state == nullptr);
  if (m_state != nullptr)
  {
    (void)adapter->DeSerializeFrom(m_state->GetData());
    // From here on SerializeTo writes the state from the plug-in itself, and a kept copy would go
    // stale.
    m_state.reset();
  }
}

void CVSTPluginPropertyValue::OpenPlugin(const std::string& path, int32_t uniqueID)
{
  // An opened plug-in's own id replaces the requested one; a failed open keeps the requested id.
  // If the value held 100 and the plug-in reports 200, the stored state and name are dropped. If
  // 100 cannot be opened, both stay for writing back.
  CVSTPluginAdapter* adapter = OpenVSTPlugin(path.c_str(), uniqueID);
  const int32_t id = adapter != nullptr ? adapter->GetEffect()->uniqueID : uniqueID;
  if (adapter != nullptr && id != m_uniqueID)
    m_state.reset(); // the stored state belongs to another plug-in
  if (id != m_uniqueID)
    m_pluginName.clear();
  // This text survives AttachAdapter, which clears m_loadError only when it is given an adapter.
  if (adapter == nullptr)
    m_loadError = "Could not load \"" + path + "\"";
  AttachAdapter(adapter, path, id);
}

// Sets the reference alone: nothing is opened, and a held plug-in and m_state stay as they are.
void CVSTPluginPropertyValue::Describe(const std::string& path, int32_t uniqueID, const std::string& name)
{
  m_path = path;
  m_uniqueID = uniqueID;
  m_pluginName = name;
}

bool CVSTPluginPropertyValue::Relocate(const std::string& path)
{
  // The pointer owns the new plug-in until its id is confirmed. On a mismatch it is closed again
  // and the value keeps its path, state and plug-in.
  std::unique_ptr<CVSTPluginAdapter> adapter(OpenVSTPlugin(path.c_str(), m_uniqueID));
  if (adapter == nullptr || adapter->GetEffect()->uniqueID != m_uniqueID)
    return false;
  AttachAdapter(adapter.release(), path, m_uniqueID);
  return true;
}

// Passing the unchanged id makes the first call save the running plug-in's state into m_state.
// OpenPlugin then restores it into the new instance, or leaves it stored if the open fails.
void CVSTPluginPropertyValue::ReloadPlugin()
{
  const std::string path = m_path;
  AttachAdapter(nullptr, path, m_uniqueID);
  OpenPlugin(path, m_uniqueID);
}

// ---------------------------------------------------------------------------
// Stored form

bool CVSTPluginPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  // The preference may have changed since the last read, and ToStoredPath works from this list.
  RebuildFolders();
  (void)WriteOptions(stream);
  (void)stream.WriteString("type", "vst");
  (void)stream.WriteString("path", ToStoredPath(m_path, m_folders).c_str());
  (void)stream.WriteInt("pluginID", m_uniqueID);
  Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  // An empty state (a reference read without one) is not written: it would
  // not read back as a plug-in state.
  const bool hasState = m_state != nullptr && !m_state->IsEmpty();
  (void)stream.WriteBool("savedState", plugin != nullptr || hasState);
  // A held plug-in has the current sound, so it goes before m_state. Both are written under the
  // same key, so a document saved while the module was missing still gives its state to the
  // plug-in later.
  if (plugin != nullptr)
    (void)stream.WriteObject(StateKey().c_str(), *plugin);
  else if (hasState)
    (void)stream.WriteObject(StateKey().c_str(), *m_state);
  (void)stream.WriteString("pluginName", GetPluginName());
  (void)stream.WriteBool("autoScaleEditor", m_autoScaleEditor);
  return true;
}

bool CVSTPluginPropertyValue::ReadSavedState(const Serialization::IReadDataStream& stream)
{
  // A held plug-in takes the state directly; otherwise m_state keeps it until AttachAdapter
  // receives an adapter.
  Serialization::IDeSerialize* target = GetHeldPlugin();
  return PluginHost::ReadSavedPluginState(stream, StateKey(), target != nullptr ? target : m_state.get());
}

// When the module may not be opened, a plug-in held so far is let go and just the reference
// remains. The error text, set only if loading was wanted, tells a module outside the folders from
// one that is not there.
void CVSTPluginPropertyValue::TakeDocumentModule(const std::string& path, int32_t uniqueID, bool loading)
{
  // Read only as a reference (the scan records, a document read without
  // loading), the value keeps the path as it stands: looking for a lost
  // module may open many, and belongs to the read that loads it.
  const std::string usable = loading ? Relocated(path, uniqueID) : path;
  // A path that is neither in the folders nor in the scan records is kept
  // for writing back but never loaded.
  if (loading && IsUsable(usable) && IsAllowedDocumentPath(usable))
  {
    OpenPlugin(usable, uniqueID);
    return;
  }
  AttachAdapter(nullptr, usable, uniqueID);
  if (loading)
    m_loadError = IsUsable(usable) ? "Not in the VST folders: \"" + usable + "\"" : "Not found: \"" + usable + "\"";
}

// An incremental record changes what it names and leaves the rest, while a full one resets a
// missing scale flag or name. The order matters: options and folders first, then the module, then
// the state.
bool CVSTPluginPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const bool optionsChanged = ReadOptions(stream);
  bool autoScale = false;
  if (stream.ReadBool("autoScaleEditor", autoScale))
    m_autoScaleEditor = autoScale;
  else if (!stream.IsIncremental())
    m_autoScaleEditor = false;
  const bool loading = IsExternalLoadingOn(stream);
  std::string ignored;
  (void)ReadReferenceText(stream, "type", ignored);

  // A value with id 1234 that reads an incremental record holding just a new path looks for 1234
  // there; a full record without an id asks for 0.
  int32_t uniqueID = stream.IsIncremental() ? m_uniqueID : 0;
  std::string stored;
  const bool hasPath = ReadReferenceText(stream, "path", stored);
  int id = 0;
  const bool hasID = stream.ReadInt("pluginID", id);
  if (hasID)
    uniqueID = id;
  RebuildFolders();

  // An empty path is a value that refers to no module (as an empty one is
  // written): nothing to find or open.
  const bool namesModule = hasPath && !stored.empty();
  bool relocated = false;
  // An id without a path applies to the module already named: 200 read over 100 takes m_path again
  // with 200.
  if (namesModule || (!hasPath && hasID))
  {
    const std::string path = namesModule ? FromStoredPath(stored, m_folders) : m_path;
    // The same path and id leave the running plug-in open, so a repeated read can update its state
    // in place.
    if (!path.empty() && (path != m_path || uniqueID != m_uniqueID))
    {
      relocated = true;
      TakeDocumentModule(path, uniqueID, loading);
    }
  }
  // A module taken just above was opened after ReadOptions, so only a plug-in that stayed is
  // reopened for changed options.
  if (!relocated && GetHeldPlugin() != nullptr && optionsChanged && IsAudioSetUp())
    ReloadPlugin();

  // Starts true so that a record declaring no saved state does not fail. The state is read after
  // the module is taken, since opening a plug-in with another id drops m_state.
  bool stateRead = true;
  bool savedState = false;
  const bool hasSavedState = stream.ReadBool("savedState", savedState);
  // An incremental record may carry a state without the flag, so reading is tried; a full record
  // without the flag is taken to have none.
  if ((hasSavedState && savedState) || (!hasSavedState && stream.IsIncremental()))
    stateRead = ReadSavedState(stream);

  std::string name;
  if (ReadReferenceText(stream, "pluginName", name))
    m_pluginName = name;
  else if (!stream.IsIncremental())
    m_pluginName.clear();
  // Fills in a general text only where no more exact one, such as "Not found", has been set.
  if (loading && GetHeldPlugin() == nullptr && !m_path.empty() && m_loadError.empty())
    m_loadError = "Plug-In Missing!";
  // A full record needs a path entry, which may be empty, and a readable state if it declares one.
  // An incremental record succeeds whatever it holds.
  return (hasPath && stateRead) || stream.IsIncremental();
}

} // namespace Korva::Audio::VSTHost

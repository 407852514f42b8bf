/*
 * Keeps a reference to one VST3 class (path, class id, name) together with the open plug-in or,
 * while none is held, its kept state. Opening, relocating, reloading and reading a document swap
 * the plug-in through AttachAdapter, which saves or replays the state around the swap.
 * DeSerializeFrom settles path and class id first, has the bundle opened or just recorded, and
 * reads the state last, because where the state goes depends on whether a plug-in is held by then.
 */
#include "Korva/Audio/VST3Host/CVST3PluginPropertyValue.h"

#include "Korva/Audio/PluginHost/CAudioPluginWrapper.h"
#include "Korva/Audio/PluginHost/CPluginPathCache.h"
#include "Korva/Audio/PluginHost/PluginReferences.h"
#include "Korva/Audio/PluginHost/TPluginValueFactory.h"
#include "Korva/Audio/VST3Host/CVST3PluginAdapter.h"
#include "Korva/Audio/VST3Host/VST3BundleClasses.h"
#include "Korva/Audio/VST3Host/VST3Folders.h"
#include "Korva/Audio/VST3Host/VST3Strings.h"
#include "Korva/Audio/VST3Host/VST3MovedBundleSearch.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Serialization/IReadDataStream.h"
#include "Korva/Serialization/IWriteDataStream.h"
#include "Korva/System/CPathList.h"
#include "Korva/System/FileSystem.h"
#include "Korva/System/PathUtilities.h"

#include <cstring>

namespace Korva::Audio::VST3Host {
namespace {
const std::string kNoClassId(32, '0');

using PluginHost::IsExternalLoadingOn;
using PluginHost::ReadReferenceText;

bool IsUsable(const std::string& path) { return PluginHost::IsUsablePluginPath(path); }

System::CPathList PathList(const std::vector<std::string>& folders)
{
  System::CPathList list;
  for (const std::string& folder : folders)
    list.AddPaths(folder.c_str(), ';');
  return list;
}

// The class id text in its one form: 32 upper-case digits; "" for anything else.
std::string CanonicalClassId(const std::string& text)
{
  Steinberg::TUID id{};
  return ClassIdFromText(text, id) ? ClassIdToText(id) : std::string();
}

// Registered during static initialisation. The factory is defined before the flag because Register
// is called on it, and objects in one source file are initialised in order of definition.
PluginHost::TPluginValueFactory<CVST3PluginPropertyValue> g_valueFactory;
const bool g_valueFactoryRegistered = g_valueFactory.Register();
} // namespace

CVST3PluginPropertyValue::CVST3PluginPropertyValue() : m_classIdText(kNoClassId)
{
  (void)g_valueFactoryRegistered;
}

// The listed interfaces are virtual bases, which the most derived class has to initialise. The
// kept state is duplicated rather than shared, so reading into one value leaves the other's record
// alone. m_nameText is left out and starts empty.
CVST3PluginPropertyValue::CVST3PluginPropertyValue(const CVST3PluginPropertyValue& source)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      DSP::IAudioInit(), Plugin::IPreferencesConnect(), Plugin::IMetadataConnect(),
      PluginHost::IAudioPluginPropertyValue(), PluginHost::IAudioProcessingOptions(), Core::ILock(),
      DataModel::IObjectStateLock(), PluginHost::CAudioPluginPropertyValue(source), m_path(source.m_path),
      m_pluginName(source.m_pluginName), m_classIdText(source.m_classIdText),
      m_state(source.m_state != nullptr ? std::make_unique<CVST3StateData>(*source.m_state) : nullptr),
      m_autoScaleEditor(source.m_autoScaleEditor), m_loadError(source.m_loadError)
{
}

CVST3PluginPropertyValue::~CVST3PluginPropertyValue() = default;

const void* CVST3PluginPropertyValue::GetInterface(const char* interfaceId) const
{
  return GetInterfaceOf(interfaceId, GetClassId(), this);
}

void* CVST3PluginPropertyValue::GetInterface(const char* interfaceId)
{
  return GetInterfaceOf(interfaceId, GetClassId(), this);
}

DataModel::Objects::IDynamicPropertyValue* CVST3PluginPropertyValue::Clone() const
{
  return new CVST3PluginPropertyValue(*this);
}

bool CVST3PluginPropertyValue::IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const
{
  // After the base's own comparison, class id, path and editor scaling decide. The name, the kept
  // state and the load error are not looked at here.
  if (!CAudioPluginPropertyValue::IsEqual(other))
    return false;
  const auto* vst3 = static_cast<const CVST3PluginPropertyValue*>(other.GetInterface(GetClassId()));
  return vst3 != nullptr && vst3->m_classIdText == m_classIdText && vst3->m_path == m_path &&
         vst3->m_autoScaleEditor == m_autoScaleEditor;
}

CVST3PluginAdapter* CVST3PluginPropertyValue::GetAdapter() const
{
  return PluginHost::UnwrappedAdapter<CVST3PluginAdapter>(GetHeldPlugin());
}

const char* CVST3PluginPropertyValue::GetPluginName() const
{
  return PluginHost::ReferenceName(GetHeldPlugin(), m_pluginName, m_path, m_nameText);
}

// ---------------------------------------------------------------------------
// Paths

std::string CVST3PluginPropertyValue::ToStoredPath(const std::string& path, const std::vector<std::string>& folders)
{
  return PluginHost::ToStoredPluginPath(path, PathList(folders));
}

std::string CVST3PluginPropertyValue::FromStoredPath(const std::string& text, const std::vector<std::string>& folders)
{
  // The stored text has no extension, so it is put back before the lookup: "Synths/Foo" gets a dot
  // and kVST3FileExtension. An absolute path is just normalised and skips the folder search.
  Core::CCharString path((text + "." + kVST3FileExtension).c_str());
  System::NormalizePath(path);
  if (!System::IsAbsolutePath(path))
  {
    // The folder that has it, else the first one.
    const System::CPathList list = PathList(folders);
    // FindFile leaves its result in path, which is why the second call's index can be dropped.
    if (list.FindFile(path, true, 0) < 0)
      (void)list.FindFile(path, false, 0);
  }
  return path.GetString();
}

bool CVST3PluginPropertyValue::IsAllowedDocumentPath(const std::string& path) const
{
  // This decides what a document can get loaded. OpenPlugin does not ask it, so code that passes
  // on a document's path has to check first, as TakeDocumentBundle does.
  Core::CCharString inside(path.c_str());
  return PathList(GetVST3Folders()).IndexOf(inside) >= 0 || IsScannedVST3Path(path);
}

std::string CVST3PluginPropertyValue::Relocated(const std::string& path, const std::string& classIdText) const
{
  // Tried from cheap to costly: the path itself, the remembered move, then a search of the
  // folders.
  if (IsUsable(path) && IsAllowedDocumentPath(path))
    return path;
  PluginHost::CPluginPathCache& cache = PluginHost::GetVST3PathCache();
  std::string cached;
  // A remembered place is checked like a fresh one, since the bundle may have moved again or the
  // folders may have changed since it was stored.
  if (cache.TryGet(path, cached) && IsUsable(cached) && IsAllowedDocumentPath(cached))
    return cached;
  const std::string found = FindMovedVST3Bundle(path, classIdText, GetVST3Folders());
  // Without a find the original path goes back to the caller, so the document keeps the reference
  // it came with.
  if (found.empty())
    return path;
  if (found != path)
    cache.Insert(path, found);
  return found;
}

// ---------------------------------------------------------------------------
// The plug-in

void CVST3PluginPropertyValue::AttachAdapter(std::unique_ptr<CVST3PluginAdapter> adapter, const std::string& path,
                                             const std::string& classIdText)
{
  // A null adapter means the value will only refer to the class. The record is created here if
  // needed, so that ReadSavedState has somewhere to put a document's state while no plug-in is
  // held.
  if (adapter == nullptr)
  {
    if (m_state == nullptr)
      m_state = std::make_unique<CVST3StateData>();
    // Has to run before m_classIdText is overwritten and before AttachPlugin(nullptr) lets the
    // plug-in go. The state is taken only if the class stays the same, as it would mean nothing to
    // another class.
    if (Plugin::IAudioPlugin* plugin = GetHeldPlugin(); plugin != nullptr && classIdText == m_classIdText)
      (void)plugin->SerializeTo(m_state->GetData());
  }
  m_path = path;
  m_classIdText = classIdText;
  if (adapter == nullptr)
  {
    AttachPlugin(nullptr);
    return;
  }
  // AttachPlugin takes over ownership and may put the adapter inside a wrapper, so the steps below
  // reach it through this reference instead of GetHeldPlugin.
  CVST3PluginAdapter& held = *adapter;
  AttachPlugin(adapter.release());
  m_pluginName = held.GetProductInfo().GetName();
  m_loadError.clear();
  // Set up before the kept state is replayed; the flag is true only when there is no such state.
  if (IsAudioSetUp())
    InitializePlugin(m_state == nullptr);
  if (m_state != nullptr)
  {
    (void)held.DeSerializeFrom(m_state->GetData());
    // From here on the live plug-in is the one source of state. A record left behind would be
    // replayed, out of date, into the next adapter attached.
    m_state.reset();
  }
}

bool CVST3PluginPropertyValue::OpenPlugin(const std::string& path, const std::string& classIdText)
{
  Steinberg::TUID classId{};
  std::unique_ptr<CVST3PluginAdapter> adapter;
  std::string error;
  // Text that does not parse leaves both adapter and error empty, so the message below then names
  // just the path.
  if (ClassIdFromText(classIdText, classId))
    adapter = CVST3PluginAdapter::Open(path.c_str(), classId, &error);
  const std::string id = CanonicalClassId(classIdText);
  // Dropped only once the other class has really opened; after a failed attempt the record is
  // still there to be written back.
  if (adapter != nullptr && id != m_classIdText)
    m_state.reset(); // the stored state belongs to another class
  if (id != m_classIdText)
    m_pluginName.clear();
  // Set before AttachAdapter, which clears the text on success but leaves it alone for a null
  // adapter. With the error "no factory" the result reads: Could not load "/a/Foo.vst3": no
  // factory.
  if (adapter == nullptr)
    m_loadError = "Could not load \"" + path + "\"" + (error.empty() ? "" : ": " + error);
  // With a null adapter this also lets go of a plug-in held so far. An id that does not parse
  // keeps the current class id.
  AttachAdapter(std::move(adapter), path, id.empty() ? m_classIdText : id);
  return GetHeldPlugin() != nullptr;
}

void CVST3PluginPropertyValue::Describe(const std::string& path, const std::string& classIdText,
                                        const std::string& name)
{
  // Changes only the three texts; a held plug-in, the kept state and the load error stay as they
  // are. An id that does not parse leaves the previous one in place.
  m_path = path;
  if (const std::string id = CanonicalClassId(classIdText); !id.empty())
    m_classIdText = id;
  m_pluginName = name;
}

bool CVST3PluginPropertyValue::Relocate(const std::string& path)
{
  Steinberg::TUID classId{};
  if (!ClassIdFromText(m_classIdText, classId))
    return false;
  // Opened before the value is touched, so a failure leaves the held plug-in, path and load error
  // as they were.
  std::unique_ptr<CVST3PluginAdapter> adapter = CVST3PluginAdapter::Open(path.c_str(), classId);
  if (adapter == nullptr)
    return false;
  AttachAdapter(std::move(adapter), path, m_classIdText);
  return true;
}

void CVST3PluginPropertyValue::ReloadPlugin()
{
  // Copies, because AttachAdapter assigns these members while it is still using its arguments.
  const std::string path = m_path;
  const std::string classIdText = m_classIdText;
  // The null adapter moves the live state into m_state, from where OpenPlugin replays it into the
  // new instance. Opening directly would lose the current settings. If opening fails, the state
  // stays in m_state.
  AttachAdapter(nullptr, path, classIdText);
  (void)OpenPlugin(path, classIdText);
}

// ---------------------------------------------------------------------------
// Stored form

bool CVST3PluginPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  (void)WriteOptions(stream);
  (void)stream.WriteString("type", "vst3");
  (void)stream.WriteString("path", ToStoredPath(m_path, GetVST3Folders()).c_str());
  (void)stream.WriteString("pluginID", m_classIdText.c_str());
  // A live plug-in takes precedence over the kept record. "savedState" tells the reader whether a
  // state object was written; its key contains the class id, so the reader must know the id before
  // it can find the state.
  Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  (void)stream.WriteBool("savedState", plugin != nullptr || m_state != nullptr);
  if (plugin != nullptr)
    (void)stream.WriteObject(StateKey().c_str(), *plugin);
  else if (m_state != nullptr)
    (void)stream.WriteObject(StateKey().c_str(), *m_state);
  (void)stream.WriteString("pluginName", GetPluginName());
  (void)stream.WriteBool("autoScaleEditor", m_autoScaleEditor);
  return true;
}

bool CVST3PluginPropertyValue::ReadSavedState(const Serialization::IReadDataStream& stream)
{
  Serialization::IDeSerialize* target = GetHeldPlugin();
  return PluginHost::ReadSavedPluginState(stream, StateKey(), target != nullptr ? target : m_state.get());
}

void CVST3PluginPropertyValue::TakeDocumentBundle(const std::string& path, const std::string& classIdText,
                                                  bool loading)
{
  // Runs even with loading off, so the recorded path can change to the place where the bundle is
  // found now.
  const std::string usable = Relocated(path, classIdText);
  // A path that is neither in the folders nor in the scan records is kept
  // for writing back but never loaded.
  if (loading && IsUsable(usable) && IsAllowedDocumentPath(usable))
  {
    (void)OpenPlugin(usable, classIdText);
    return;
  }
  // Lets go of the plug-in held so far and makes sure there is a record for the state
  // DeSerializeFrom reads next.
  AttachAdapter(nullptr, usable, classIdText);
  if (loading)
    m_loadError = IsUsable(usable) ? "Not in the VST3 folders: \"" + usable + "\"" : "Not found: \"" + usable + "\"";
}

bool CVST3PluginPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const bool optionsChanged = ReadOptions(stream);
  // An absent key means false in a full read and "unchanged" in an incremental one.
  bool autoScale = false;
  if (stream.ReadBool("autoScaleEditor", autoScale))
    m_autoScaleEditor = autoScale;
  else if (!stream.IsIncremental())
    m_autoScaleEditor = false;
  const bool loading = IsExternalLoadingOn(stream);
  // The type text is read and dropped; nothing below depends on it.
  std::string ignored;
  (void)ReadReferenceText(stream, "type", ignored);

  // A full read that names no class must not inherit the one held before; an incremental read
  // starts from it.
  std::string classIdText = stream.IsIncremental() ? m_classIdText : kNoClassId;
  std::string stored;
  const bool hasPath = ReadReferenceText(stream, "path", stored);
  std::string idText;
  const bool hasID = ReadReferenceText(stream, "pluginID", idText);
  // Text that is not exactly 32 digits leaves the class id as it was.
  if (const std::string id = hasID ? CanonicalClassId(idText) : std::string(); !id.empty())
    classIdText = id;

  // An empty path refers to no bundle (as an empty value is written).
  const bool namesBundle = hasPath && !stored.empty();
  bool relocated = false;
  // An id without a path key selects another class in the current bundle. A path key that is
  // present but empty leaves the current bundle alone, even if an id comes with it.
  if (namesBundle || (!hasPath && hasID))
  {
    const std::string path = namesBundle ? FromStoredPath(stored, GetVST3Folders()) : m_path;
    // Reading the same path and class again keeps the open plug-in instead of opening it anew.
    if (!path.empty() && (path != m_path || classIdText != m_classIdText))
    {
      relocated = true;
      TakeDocumentBundle(path, classIdText, loading);
    }
  }
  // A bundle taken above was already handled after the options were read, so only an untouched
  // plug-in needs the reload. It comes before the state is read, so that the state reaches the new
  // instance.
  if (!relocated && GetHeldPlugin() != nullptr && optionsChanged && IsAudioSetUp())
    ReloadPlugin();

  bool stateRead = true;
  bool savedState = false;
  const bool hasSavedState = stream.ReadBool("savedState", savedState);
  // A full read needs "savedState" to be true. An incremental read without the key still tries,
  // since it may carry changed state alone; an explicit false skips the state in both. When
  // skipped, stateRead stays true and does not fail the read.
  if ((hasSavedState && savedState) || (!hasSavedState && stream.IsIncremental()))
    stateRead = ReadSavedState(stream);

  std::string name;
  // Comes after the opening, so the document's name replaces the one AttachAdapter took from the
  // product info.
  if (ReadReferenceText(stream, "pluginName", name))
    m_pluginName = name;
  else if (!stream.IsIncremental())
    m_pluginName.clear();
  // A fallback for cases that left no text of their own; a more precise message from opening or
  // taking the bundle is kept.
  if (loading && GetHeldPlugin() == nullptr && !m_path.empty() && m_loadError.empty())
    m_loadError = "Plug-In Missing!";
  return (hasPath && hasID && stateRead) || stream.IsIncremental();
}
} // namespace Korva::Audio::VST3Host

/*
 * Supplies the VST2 side of a plug-in value that refers to a module file. The format struct reads
 * and writes ids, opens modules and turns stored paths into real ones, while the value class
 * decides which folders count. Both are handed to the shared template instantiated at the end. The
 * folders come from a preference while one is connected, and from the system defaults otherwise.
 */
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValue.h"

#include "Korva/Audio/PluginHost/Values/TPluginValueFactory.h"
#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/Scanning/VSTMovedBundleSearch.h"
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"
#include "Korva/Audio/VSTHost/Scanning/VSTScanRecords.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"

namespace Korva::Audio::VSTHost {

namespace {

// Modules are single ".so" files here; some come as a ".vst" folder holding
// one, which the bundle loader opens as well.
constexpr const char* kFolderBundleExtension = "vst";

// Must stay above the flag: objects in one file are initialised in order, and the flag's
// initialiser calls Register on this one.
PluginHost::TPluginValueFactory<CVSTPluginPropertyValue> g_valueFactory;
const bool g_valueFactoryRegistered = g_valueFactory.Register();

} // namespace

// ---------------------------------------------------------------------------
// The format

void VSTReferenceFormat::WriteId(Serialization::IWriteDataStream& stream, PluginId id)
{
  (void)stream.WriteInt("pluginID", id);
}

bool VSTReferenceFormat::ReadId(const Serialization::IReadDataStream& stream, PluginId& id)
{
  // Read into a local first, so a missing key leaves the caller's id untouched.
  int read = 0;
  if (!stream.ReadInt("pluginID", read))
    return false;
  id = read;
  return true;
}

std::unique_ptr<CVSTPluginAdapter> VSTReferenceFormat::Open(const std::string& path, PluginId id, std::string& error)
{
  return std::unique_ptr<CVSTPluginAdapter>(OpenVSTPlugin(path.c_str(), id, &error));
}

VSTReferenceFormat::PluginId VSTReferenceFormat::IdOfOpened(const Adapter* opened, PluginId requested, PluginId)
{
  // A reference made with id 0 takes on the id the module itself reports once it is open.
  return opened != nullptr ? opened->GetEffect()->uniqueID : requested;
}

std::string VSTReferenceFormat::FromStoredPath(const std::string& text, const System::CPathList& folders)
{
  // The stem is tried with both extensions, so a reference stored for one form can also find the
  // other. For the stem "Echo" the second try is "Echo.vst". When neither passes the existence
  // check, the first candidate is returned, which still gives the caller a path to work with.
  const std::string stem = PluginHost::StoredPathWithoutExtension(text, {GetVSTFileExtension(), kFolderBundleExtension});
  std::string first;
  for (const char* extension : {GetVSTFileExtension(), kFolderBundleExtension})
  {
    Core::CCharString path((stem + "." + extension).c_str());
    System::NormalizePath(path);
    // Only a relative path is looked up in the folders; an absolute one is tested where it points.
    if (!System::IsAbsolutePath(path))
      (void)folders.FindFile(path, true, 0);
    if (first.empty())
      first = path.GetString();
    if (System::FileExists(path.GetString()))
      return path.GetString();
  }
  return first;
}

bool VSTReferenceFormat::IsScanned(const std::string& path)
{
  return IsScannedVSTPath(path);
}

PluginHost::CPluginPathCache& VSTReferenceFormat::PathCache()
{
  return PluginHost::GetVSTPathCache();
}

std::string VSTReferenceFormat::FindMoved(const std::string& path, PluginId id, const std::vector<std::string>& folders)
{
  return FindMovedVSTBundle(path, id, folders);
}

// ---------------------------------------------------------------------------
// The value

CVSTPluginPropertyValue::CVSTPluginPropertyValue()
{
  (void)g_valueFactoryRegistered;
}

CVSTPluginPropertyValue::~CVSTPluginPropertyValue() = default;

void CVSTPluginPropertyValue::ConnectPreferences(Runtime::INamedObjectsFactory* preferences)
{
  m_foldersPreference = GetVSTFoldersPreference(preferences);
}

void CVSTPluginPropertyValue::DisconnectPreferences(Runtime::INamedObjectsFactory*)
{
  // Gives up this value's share only; GetFolders then falls back to the system folders, while
  // clones keep their own share.
  m_foldersPreference.reset();
}

System::CPathList CVSTPluginPropertyValue::GetFolders() const
{
  System::CPathList folders;
  if (m_foldersPreference != nullptr)
  {
    // A connected preference without text counts as empty text and does not bring in the system
    // folders.
    const char* text = m_foldersPreference->GetValue();
    folders.AddPaths(text != nullptr ? text : "", ';');
  }
  else
    folders.AddPaths(GetDefaultVSTFolders().c_str(), ';');
  return folders;
}

std::string CVSTPluginPropertyValue::ToStoredPath(const std::string& path, const System::CPathList& folders)
{
  return PluginHost::ToStoredPluginPath(path, folders);
}

std::string CVSTPluginPropertyValue::FromStoredPath(const std::string& text, const System::CPathList& folders)
{
  return VSTReferenceFormat::FromStoredPath(text, folders);
}

} // namespace Korva::Audio::VSTHost

// Pairs with the extern template declaration in the header: the members are compiled here, and
// files that include the header link against them.
template class Korva::Audio::PluginHost::TPluginFilePropertyValue<Korva::Audio::VSTHost::CVSTPluginPropertyValue,
                                                                   Korva::Audio::VSTHost::VSTReferenceFormat>;

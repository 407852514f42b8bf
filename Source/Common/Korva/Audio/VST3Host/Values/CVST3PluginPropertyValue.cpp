/*
 * Supplies the VST3 side of the shared file-based plug-in value: how a class id is written, read
 * and compared, how a stored path becomes a full one, and how the plug-in is opened. Class ids
 * pass through one canonical text form, so that equal classes have equal text. The value class
 * itself adds little more than the folder list; the shared template calls back into
 * VST3ReferenceFormat for the rest.
 */
#include "Korva/Audio/VST3Host/Values/CVST3PluginPropertyValue.h"

#include "Korva/Audio/PluginHost/Values/TPluginValueFactory.h"
#include "Korva/Audio/VST3Host/Values/CVST3PluginAdapter.h"
#include "Korva/Audio/VST3Host/Module/VST3BundleClasses.h"
#include "Korva/Audio/VST3Host/Module/VST3Folders.h"
#include "Korva/Audio/VST3Host/Module/VST3MovedBundleSearch.h"
#include "Korva/Audio/VST3Host/Module/VST3Strings.h"
#include "Korva/System/Files/PathUtilities.h"

namespace Korva::Audio::VST3Host {
namespace {
System::CPathList PathList(const std::vector<std::string>& folders)
{
  // An entry may itself hold several folders separated by ';', and their order is kept.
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

PluginHost::TPluginValueFactory<CVST3PluginPropertyValue> g_valueFactory;
const bool g_valueFactoryRegistered = g_valueFactory.Register();
} // namespace

// ---------------------------------------------------------------------------
// The format

VST3ReferenceFormat::PluginId VST3ReferenceFormat::NoId()
{
  return std::string(32, '0');
}

void VST3ReferenceFormat::WriteId(Serialization::IWriteDataStream& stream, const PluginId& id)
{
  (void)stream.WriteString("pluginID", id.c_str());
}

bool VST3ReferenceFormat::ReadId(const Serialization::IReadDataStream& stream, PluginId& id)
{
  // False means only that the text is missing. Text that is there but malformed still gives true,
  // with the caller's id unchanged.
  std::string text;
  if (!PluginHost::ReadReferenceText(stream, "pluginID", text))
    return false;
  // Text that is not exactly 32 digits leaves the class id as it was.
  if (std::string canonical = CanonicalClassId(text); !canonical.empty())
    id = std::move(canonical);
  return true;
}

std::unique_ptr<CVST3PluginAdapter> VST3ReferenceFormat::Open(const std::string& path, const PluginId& id,
                                                              std::string& error)
{
  // An id that does not parse gives null before any bundle is touched, and leaves the error text
  // as it was.
  Steinberg::TUID classId{};
  if (!ClassIdFromText(id, classId))
    return nullptr;
  return CVST3PluginAdapter::Open(path.c_str(), classId, &error);
}

VST3ReferenceFormat::PluginId VST3ReferenceFormat::IdOfOpened(const Adapter*, const PluginId& requested,
                                                              const PluginId& current)
{
  // The opened adapter is not consulted: the id asked for decides.
  std::string id = CanonicalClassId(requested);
  return id.empty() ? current : id;
}

std::string VST3ReferenceFormat::FromStoredPath(const std::string& text, const System::CPathList& folders)
{
  // The extension is taken off and put back, so text stored with or without it leads to the same
  // file. An absolute path skips the folder search below.
  const std::string stem = PluginHost::StoredPathWithoutExtension(text, {kVST3FileExtension});
  Core::CCharString path((stem + "." + kVST3FileExtension).c_str());
  System::NormalizePath(path);
  // The folder that has it, else the first one.
  if (!System::IsAbsolutePath(path) && folders.FindFile(path, true, 0) < 0)
    (void)folders.FindFile(path, false, 0);
  return path.GetString();
}

bool VST3ReferenceFormat::IsScanned(const std::string& path)
{
  return IsScannedVST3Path(path);
}

PluginHost::CPluginPathCache& VST3ReferenceFormat::PathCache()
{
  return PluginHost::GetVST3PathCache();
}

std::string VST3ReferenceFormat::FindMoved(const std::string& path, const PluginId& id,
                                           const std::vector<std::string>& folders)
{
  return FindMovedVST3Bundle(path, id, folders);
}

// ---------------------------------------------------------------------------
// The value

CVST3PluginPropertyValue::CVST3PluginPropertyValue()
{
  (void)g_valueFactoryRegistered;
}

// Defined here, where the adapter is a complete type; the header only declares it.
CVST3PluginPropertyValue::~CVST3PluginPropertyValue() = default;

System::CPathList CVST3PluginPropertyValue::GetFolders() const
{
  return PathList(GetVST3Folders());
}

std::string CVST3PluginPropertyValue::ToStoredPath(const std::string& path, const std::vector<std::string>& folders)
{
  return PluginHost::ToStoredPluginPath(path, PathList(folders));
}

std::string CVST3PluginPropertyValue::FromStoredPath(const std::string& text, const std::vector<std::string>& folders)
{
  return VST3ReferenceFormat::FromStoredPath(text, PathList(folders));
}
} // namespace Korva::Audio::VST3Host

// The header declares this instantiation extern, so this is the one place that emits its code;
// without it the users of the header would not link.
template class Korva::Audio::PluginHost::TPluginFilePropertyValue<Korva::Audio::VST3Host::CVST3PluginPropertyValue,
                                                                   Korva::Audio::VST3Host::VST3ReferenceFormat>;

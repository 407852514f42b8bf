#include "Korva/Audio/PluginHost/Scanning/ScanRecords.h"

#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"
#include "Korva/System/Files/CDirectoryWalker.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"
#include "Korva/System/Files/WholeFiles.h"

#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace Korva::Audio::PluginHost {
namespace {
constexpr const char* kApplicativeType = "AudioPlugin";
// Names tried for one record before giving up: far more plug-ins of one
// vendor and name than any system holds.
constexpr int kMaxRecordVariants = 1000;
// A record describes one plug-in in a few kilobytes; a larger file is not
// one of ours and is not read into memory.
constexpr size_t kMaxRecordSize = 16u << 20;

using DataModel::Objects::IDynamicPropertyValue;

// The "content" of a record: the objects group with its one member "plugin".
class CRecordContentWriter : public virtual Serialization::ISerialize
{
public:
  explicit CRecordContentWriter(const IDynamicPropertyValue& value) : m_value(value) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    const Serialization::CTypeSerializer plugin(&m_value);
    return stream.WriteObject("plugin", plugin);
  }

private:
  const IDynamicPropertyValue& m_value;
};

class CRecordContentReader : public virtual Serialization::IDeSerialize
{
public:
  ~CRecordContentReader() override { delete value; }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    Serialization::TRuntimeDeSerializer<IDynamicPropertyValue> plugin(value);
    return stream.ReadObject("plugin", plugin);
  }
  IDynamicPropertyValue* value = nullptr;
};

// The reading context of records: references only, never a plug-in opened.
const Containers::CNamedAttributes& GetRecordReadContext()
{
  static const Containers::CNamedAttributes context = [] {
    Containers::CNamedAttributes attributes;
    attributes.SetValue("ApplicativeContext", "Template");
    attributes.SetValue("loadExternalResources", "false");
    return attributes;
  }();
  return context;
}

const Containers::CNamedAttributes& GetRecordWriteContext()
{
  static const Containers::CNamedAttributes context = [] {
    Containers::CNamedAttributes attributes;
    attributes.SetValue("ApplicativeContext", "Template");
    return attributes;
  }();
  return context;
}

bool WriteRecord(const IDynamicPropertyValue& value, Serialization::CXmlDataObject& document)
{
  document.SetContext(static_cast<const Containers::IConstNamedAttributes*>(&GetRecordWriteContext()));
  const CRecordContentWriter content(value);
  return document.WriteString("applicative_type", kApplicativeType) &&
         document.WriteString("data_type", "ObjectsGroup") && document.WriteObject("content", content);
}

// The plug-in value a record holds, read in context (owned by the caller),
// or null: not a record, or no plug-in value of a class this process knows.
IDynamicPropertyValue* ReadRecordValue(Serialization::CXmlDataObject& document,
                                       const Containers::CNamedAttributes& context)
{
  document.SetContext(static_cast<const Containers::IConstNamedAttributes*>(&context));
  char* type = nullptr;
  const bool typed = document.ReadString("applicative_type", type);
  const bool accepted = !typed || (type != nullptr && std::strcmp(type, kApplicativeType) == 0);
  delete[] type;
  if (!accepted)
    return nullptr;
  CRecordContentReader content;
  if (!document.ReadObject("content", content) || content.value == nullptr ||
      content.value->GetInterface(IAudioPluginPropertyValue::GetInterfaceId()) == nullptr)
    return nullptr;
  IDynamicPropertyValue* value = content.value;
  content.value = nullptr;
  return value;
}

CCloningPluginPropertyValueFactory* ReadRecord(Serialization::CXmlDataObject& document)
{
  const std::unique_ptr<IDynamicPropertyValue> value(ReadRecordValue(document, GetRecordReadContext()));
  if (value == nullptr)
    return nullptr;
  return new CCloningPluginPropertyValueFactory(
      *static_cast<const IAudioPluginPropertyValue*>(value->GetInterface(IAudioPluginPropertyValue::GetInterfaceId())));
}

// Cuts text to at most maxBytes without splitting a UTF-8 sequence.
void CutAtCharacter(std::string& text, size_t maxBytes)
{
  if (text.size() <= maxBytes)
    return;
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  text.resize(end);
}

std::string Concat(std::string_view a, std::string_view b, std::string_view c = {}, std::string_view d = {})
{
  std::string text;
  text.reserve(a.size() + b.size() + c.size() + d.size());
  text.append(a).append(b).append(c).append(d);
  return text;
}
} // namespace

std::string MakeScanRecordName(const char* text)
{
  std::string name = text != nullptr ? text : "";
  for (char& c : name)
  {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == ':' || c == '\\' || byte < 0x20 || byte == 0x7F)
      c = ' ';
  }
  CutAtCharacter(name, kMaxRecordNameBytes);
  if (!name.empty() && name.find_first_not_of('.') == std::string::npos)
    name.assign(name.size(), '_');
  return name;
}

bool IsUsableScanRecordName(const std::string& name)
{
  return name.find_first_not_of(' ') != std::string::npos;
}

bool FormatScanRecord(const IDynamicPropertyValue& value, std::string& text)
{
  Serialization::CXmlDataObject document("Export");
  char* saved = nullptr;
  if (!WriteRecord(value, document) || !document.SaveToString(saved) || saved == nullptr)
    return false;
  text = saved;
  delete[] saved;
  return true;
}

std::string GetScanRecordIdentity(const IAudioPluginPropertyValueFactory& factory)
{
  const char* path = factory.GetPath();
  const char* id = factory.GetId();
  return Concat(path != nullptr ? path : "", "\n", id != nullptr ? id : "");
}

CCloningPluginPropertyValueFactory::CCloningPluginPropertyValueFactory(const IAudioPluginPropertyValue& value)
    : m_value(value.Clone())
{
  m_plugin = m_value != nullptr ? static_cast<const IAudioPluginPropertyValue*>(
                                      m_value->GetInterface(IAudioPluginPropertyValue::GetInterfaceId()))
                                : nullptr;
  if (m_plugin == nullptr)
    return;
  // A record's value holds no running plug-in, so it tells no vendor.
  m_name = m_plugin->GetPluginName() != nullptr ? m_plugin->GetPluginName() : "";
  m_id = m_plugin->GetPluginId() != nullptr ? m_plugin->GetPluginId() : "";
  m_path = m_plugin->GetPluginPath() != nullptr ? m_plugin->GetPluginPath() : "";
}

CCloningPluginPropertyValueFactory::~CCloningPluginPropertyValueFactory() = default;

IAudioPluginPropertyValue* CCloningPluginPropertyValueFactory::CreatePropertyValue(bool) const
{
  return nullptr;
}

IAudioPluginPropertyValueFactory* CCloningPluginPropertyValueFactory::Clone() const
{
  return m_plugin != nullptr ? new CCloningPluginPropertyValueFactory(*m_plugin) : nullptr;
}

CCloningPluginPropertyValueFactory* PlugDataLoader::Load(const char* path) const
{
  // Read by us, not by the parser: only a regular file, never waiting on
  // the open (a FIFO named like a record would hold the scan for ever).
  std::vector<unsigned char> bytes;
  if (!System::ReadWholeFile(path, bytes, kMaxRecordSize))
    return nullptr;
  return LoadFromText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

CCloningPluginPropertyValueFactory* PlugDataLoader::LoadFromText(const char* text, size_t length) const
{
  Serialization::CXmlDataObject document("Export");
  if (text == nullptr || !document.LoadFromString(text, length))
    return nullptr;
  return ReadRecord(document);
}

IDynamicPropertyValue* ReadScanRecordPlugin(const char* path)
{
  std::vector<unsigned char> bytes;
  Serialization::CXmlDataObject document("Export");
  if (!System::ReadWholeFile(path, bytes, kMaxRecordSize) ||
      !document.LoadFromString(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
    return nullptr;
  // The record's own context, with the plug-in opened this time.
  return ReadRecordValue(document, GetRecordWriteContext());
}

PlugDataSaver::PlugDataSaver(const char* formatFolder, Core::IMessageLog* log)
    : m_folder(formatFolder != nullptr ? formatFolder : ""), m_log(log)
{}

void PlugDataSaver::Execute(const IAudioPluginPropertyValueFactory& factory)
{
  m_lastRecordPath.clear();
  try
  {
    Write(factory);
  }
  catch (...)
  {
    // A format that throws while it describes its plug-in ends this record
    // only; the scan goes on.
    if (m_log != nullptr)
      m_log->AddMessage(Core::IMessageLog::kError,
                        Concat("Error, the plug-in failed while its record was written: ",
                               factory.GetName() != nullptr ? factory.GetName() : "")
                            .c_str(),
                        0);
  }
}

void PlugDataSaver::Write(const IAudioPluginPropertyValueFactory& factory)
{
  const std::unique_ptr<IAudioPluginPropertyValue> value(factory.CreatePropertyValue(false));
  if (value == nullptr)
    return;
  const std::string name = MakeScanRecordName(factory.GetName());
  if (!IsUsableScanRecordName(name))
    return;
  std::string folder = m_folder;
  const std::string vendor = MakeScanRecordName(factory.GetVendor());
  if (IsUsableScanRecordName(vendor))
    folder = Concat(folder, "/", vendor);
  System::CreateFolder(folder.c_str());

  const std::string identity = GetScanRecordIdentity(factory);
  const std::string path = FindRecordPath(folder, name, identity);
  if (path.empty())
    return;
  Serialization::CXmlDataObject document("Export");
  const bool saved = WriteRecord(*value, document) && document.SaveToFile(path.c_str());
  if (!saved)
  {
    if (m_log != nullptr)
      m_log->AddMessage(Core::IMessageLog::kError, Concat("Error, failed to write the record ", path).c_str(), 0);
    return;
  }
  m_written[path] = identity;
  m_lastRecordPath = path;
}

std::string PlugDataSaver::FindRecordPath(const std::string& folder, const std::string& name,
                                          const std::string& identity)
{
  for (int variant = 1; variant <= kMaxRecordVariants; ++variant)
  {
    const std::string numbered = variant == 1 ? name : Concat(name, " (", std::to_string(variant), ")");
    const std::string path = Concat(folder, "/", numbered, Concat(m_suffix, kScanRecordExtension));
    const auto written = m_written.find(path);
    if (written != m_written.end())
    {
      if (written->second == identity)
        return path;
      continue;
    }
    struct stat status = {};
    if (::lstat(path.c_str(), &status) != 0)
      return path;
    // A record of an earlier scan is replaced only by its own plug-in; one
    // that cannot be read holds nothing to keep.
    const std::unique_ptr<CCloningPluginPropertyValueFactory> stored(
        S_ISREG(status.st_mode) ? m_loader.Load(path.c_str()) : nullptr);
    if (S_ISREG(status.st_mode) && (stored == nullptr || GetScanRecordIdentity(*stored) == identity))
      return path;
  }
  return {};
}

void RemoveUnlistedRecords(const PlugDataLoader& loader, const char* formatFolder, const CScannedList& list, bool byId,
                           Core::IMessageLog& log, const std::atomic<bool>& running)
{
  System::CDirectoryWalker walker(formatFolder);
  for (walker.Start(); !walker.IsDone() && running.load(); walker.Next())
  {
    const char* entry = walker.GetCurrent();
    if (std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0)
      continue;
    const std::string path = Concat(formatFolder, "/", entry);
    if (walker.IsFolder())
    {
      RemoveUnlistedRecords(loader, path.c_str(), list, byId, log, running);
      continue;
    }
    const char* dot = std::strrchr(entry, '.');
    if (dot == nullptr || std::strcmp(dot, kScanRecordExtension) != 0)
      continue;
    const std::unique_ptr<CCloningPluginPropertyValueFactory> view(loader.Load(path.c_str()));
    if (view == nullptr)
      continue;
    std::string key = view->GetId();
    // A file system that tells letter case apart lists the path as it is
    // spelled on disk already; looking the spelling up would read every
    // folder on the way.
    if (!byId && System::IsFileSystemCaseInsensitive())
    {
      const std::unique_ptr<char[]> actual(System::FindActualPathCase(view->GetPath()));
      key = actual != nullptr ? actual.get() : view->GetPath();
    }
    else if (!byId)
    {
      key = view->GetPath();
    }
    if (list.Contains(key.c_str(), nullptr))
      continue;
    log.AddMessage(Core::IMessageLog::kInfo, Concat("Deleting ", path).c_str(), 0);
    System::RemoveFile(path.c_str());
    // Goes only when the deletion left the folder empty.
    System::RemoveFile(formatFolder);
  }
}

} // namespace Korva::Audio::PluginHost

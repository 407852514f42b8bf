#include "Korva/Serialization/History/CObjectClipboard.h"

#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Serializers/ITypeSerializable.h"
#include "Korva/System/Clipboard/IClipboard.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace Korva::Serialization {
namespace {
const char kFormatPrefix[] = "_VantrelAudio_-[";
const char kKindEnd[] = "]-";
const char kRootName[] = "ClipboardData";
const char kDataTypeName[] = "DataType";
const char kDataName[] = "Data";

// The kind and type parts of one of our format names.
struct SFormatParts
{
  std::string_view kind;
  std::string_view type;
};

bool SplitFormat(std::string_view format, SFormatParts& parts)
{
  const std::string_view prefix = kFormatPrefix;
  if (!format.starts_with(prefix))
    return false;
  const size_t kindEnd = format.find(kKindEnd, prefix.size());
  if (kindEnd == std::string_view::npos)
    return false;
  parts.kind = format.substr(prefix.size(), kindEnd - prefix.size());
  parts.type = format.substr(kindEnd + std::strlen(kKindEnd));
  return true;
}

bool KindFits(const SFormatParts& parts, const char* kind)
{
  return !kind || parts.kind == kind;
}

bool TypeFits(const SFormatParts& parts, const char* dataType)
{
  if (!dataType)
    return true;
  if (parts.type == dataType)
    return true;
  const std::string classId(parts.type);
  return Runtime::IsObjectFactoryRegistered(classId.c_str(), dataType);
}

std::unique_ptr<Containers::IConstValueIterator<const char*>> Formats(System::IClipboard& clipboard)
{
  return std::unique_ptr<Containers::IConstValueIterator<const char*>>(clipboard.CreateFormatsIterator());
}
} // namespace

// A clipboard entry's XML document with the clipboard's context.
class CObjectClipboard::CDocument : public CXmlDataObject
{
public:
  CDocument(const char* rootName, const void* context) : CXmlDataObject(rootName, 0) { SetContext(context); }

  // The class id stored in the entry, empty when there is none.
  std::string ReadDataType() const
  {
    char* text = nullptr;
    if (!ReadString(kDataTypeName, text) || !text)
      return {};
    std::unique_ptr<char[]> owned(text);
    return owned.get();
  }
};

void MakeClipboardType(const char* type, const char* kind, Core::CCharString& out)
{
  out = kFormatPrefix;
  out.Append(kind);
  out.Append(kKindEnd);
  out.Append(type);
}

CObjectClipboard::CObjectClipboard(System::IClipboard& clipboard) : m_clipboard(clipboard) {}

bool CObjectClipboard::Clear()
{
  return m_clipboard.Clear();
}

bool CObjectClipboard::Copy(const ITypeSerializable& object, const char* dataType, const char* kind)
{
  // Without a class id the entry could never be created again.
  const char* classId = object.GetTypeId();
  if (!classId || !*classId)
    return false;
  return CopyDocument(classId, object, dataType ? dataType : classId, kind);
}

bool CObjectClipboard::Copy(const ISerialize& object, const char* dataType, const char* kind)
{
  return CopyDocument(nullptr, object, dataType, kind);
}

bool CObjectClipboard::CopyDocument(const char* classId, const ISerialize& object, const char* type, const char* kind)
{
  Core::CCharString format;
  MakeClipboardType(type, kind, format);
  CDocument document(kRootName, m_context);
  if (classId && !document.WriteString(kDataTypeName, classId))
    return false;
  if (!document.WriteObject(kDataName, object))
    return false;
  char* text = nullptr;
  if (!document.SaveToString(text) || !text)
    return false;
  std::unique_ptr<char[]> owned(text);
  return m_clipboard.SetData(text, static_cast<int>(std::strlen(text)) + 1, format.GetString());
}

Core::CCharString CObjectClipboard::FindFormat(const char* dataType, const char* kind)
{
  auto formats = Formats(m_clipboard);
  if (!formats)
    return {};
  for (formats->Start(); !formats->IsDone(); formats->Next())
  {
    SFormatParts parts;
    const char* format = formats->GetCurrent();
    if (format && SplitFormat(format, parts) && KindFits(parts, kind) && TypeFits(parts, dataType))
      return Core::CCharString(format);
  }
  return {};
}

bool CObjectClipboard::LoadEntry(const char* format, CDocument& document)
{
  std::unique_ptr<Core::IConstBuffer> data(m_clipboard.GetData(format));
  if (!data || !data->GetData() || data->GetSize() <= 0)
    return false;
  const char* bytes = static_cast<const char*>(data->GetData());
  const void* terminator = std::memchr(bytes, '\0', static_cast<size_t>(data->GetSize()));
  const size_t length = terminator ? static_cast<size_t>(static_cast<const char*>(terminator) - bytes)
                                   : static_cast<size_t>(data->GetSize());
  const std::string text(bytes, length);
  return document.LoadFromString(text.c_str(), text.size());
}

bool CObjectClipboard::CanPaste(const char* dataType, const char* kind)
{
  return !FindFormat(dataType, kind).IsEmpty();
}

bool CObjectClipboard::Paste(IDeSerialize& object, const char* dataType, const char* kind)
{
  const Core::CCharString format = FindFormat(dataType, kind);
  if (format.IsEmpty())
    return false;
  CDocument document("Root", m_context);
  return LoadEntry(format.GetString(), document) && document.ReadObject(kDataName, object);
}

bool CObjectClipboard::CanCreatePastedObject(const char* interfaceId, const char* kind)
{
  if (!interfaceId)
    return false;
  auto formats = Formats(m_clipboard);
  if (!formats)
    return false;
  for (formats->Start(); !formats->IsDone(); formats->Next())
  {
    SFormatParts parts;
    const char* format = formats->GetCurrent();
    if (!format || !SplitFormat(format, parts) || !KindFits(parts, kind))
      continue;
    const std::string typePart(parts.type);
    if (Runtime::IsObjectFactoryRegistered(typePart.c_str(), interfaceId))
      return true;
    if (typePart != interfaceId)
      continue;
    // Copied under the interface id: the entry itself names the class.
    CDocument document("Root", m_context);
    if (!LoadEntry(format, document))
      return false;
    const std::string classId = document.ReadDataType();
    return !classId.empty() && Runtime::IsObjectFactoryRegistered(classId.c_str(), interfaceId);
  }
  return false;
}

void* CObjectClipboard::CreatePastedObject(const char* interfaceId, const char* kind)
{
  if (!interfaceId)
    return nullptr;
  const Core::CCharString format = FindFormat(interfaceId, kind);
  if (format.IsEmpty())
    return nullptr;
  CDocument document("Root", m_context);
  if (!LoadEntry(format.GetString(), document))
    return nullptr;
  const std::string classId = document.ReadDataType();
  return classId.empty() ? nullptr : Runtime::CreateObject(classId.c_str(), interfaceId);
}
} // namespace Korva::Serialization

/*
 * Copies one model object to a clipboard in the single format its applicative type selects, and
 * builds the type tags and format names that the paste side reuses. SetObject fixes the format
 * from the applicative type held at that moment, the format iterator offers it, and WriteData
 * branches to text, file URL or object clipboard entry. The format is stored and not recomputed,
 * so a later change of the applicative type would leave the two out of step.
 */
#include "Korva/AppEngine/GUIActions/CObjectDataProvider.h"

#include "Korva/AppEngine/ObjectFiles/ObjectFiles.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Text/IParamValueToText.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/Serialization/History/CObjectClipboard.h"
#include "Korva/Serialization/Streams/CWriteDataStreamAttribute.h"
#include "Korva/Serialization/Serializers/ISerialize.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"
#include "Korva/System/Clipboard/ClipboardFormats.h"

#include <cstring>
#include <memory>
#include <string>

namespace Korva::AppEngine {
namespace {
constexpr const char kTypeTagPrefix[] = "{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}";

class COneFormat : public virtual GUI::CFormatsIterator
{
public:
  // Keeps its own copy of the text, so the iterator does not depend on the caller's string
  // afterwards. A null format becomes an empty string, which still counts as one entry.
  explicit COneFormat(const char* format) : m_format(format != nullptr ? format : "") {}
  bool IsDone() const override { return m_done; }
  void Close() override { m_done = true; }
  void Start() override { m_done = false; }
  void Next() override { m_done = true; }
  const char* GetCurrent() const override { return m_done ? nullptr : m_format.c_str(); }

private:
  std::string m_format;
  // A new iterator is already done, so GetCurrent gives null until Start is called; Next then ends
  // the walk after the one entry.
  bool m_done = true;
};

// Writes the object's value as "content" with its metadata, as an object
// file holds it.
class CModelObjectSerializer : public virtual Serialization::ISerialize
{
public:
  explicit CModelObjectSerializer(Runtime::IDynamicObject& object) : m_object(object) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    return WriteObjectContent(stream, m_object);
  }

private:
  Runtime::IDynamicObject& m_object;
};

template <class I>
I* Face(Runtime::IDynamicObject& object)
{
  return static_cast<I*>(object.GetInterface(Runtime::TInterfaceTraits<I>::GetInterfaceId()));
}

bool Is(const char* text, const char* expected)
{
  return std::strcmp(text, expected) == 0;
}
} // namespace

namespace ObjectClipboard {
// Provider and receiver both build their tag here, so a change to its layout reaches copy and
// paste together.
Core::CCharString MakeTypeTag(const Runtime::IDynamicObject* object)
{
  Core::CCharString tag(kTypeTagPrefix);
  if (object != nullptr)
    tag.Append(ObjectDataTypeId(*object));
  return tag;
}

Core::CCharString MakeFormat(const char* applicativeType, const Runtime::IDynamicObject* object)
{
  // A string_view must not be built from a null pointer, so null is compared as empty text and
  // goes on to the object format.
  const std::string_view type(applicativeType != nullptr ? applicativeType : "");
  if (type == kText)
    return Core::CCharString(System::GetTextClipboardFormat());
  if (type == kFilePath)
    return Core::CCharString(System::GetFileURLClipboardFormat());
  Core::CCharString format;
  Serialization::MakeClipboardType(MakeTypeTag(object).GetString(), applicativeType, format);
  return format;
}

GUI::CFormatsIterator* CreateFormatIterator(const char* format)
{
  return new COneFormat(format);
}
} // namespace ObjectClipboard

GUI::CFormatsIterator* CObjectDataProvider::CreateFormatsIterator()
{
  return ObjectClipboard::CreateFormatIterator(m_format.GetString());
}

void CObjectDataProvider::SetObject(Runtime::IDynamicObject* object)
{
  m_object = object;
  m_format = ObjectClipboard::MakeFormat(applicativeType.GetString(), object);
}

bool CObjectDataProvider::CanWrite() const
{
  if (m_object == nullptr)
    return false;
  const char* type = applicativeType.GetString();
  if (Is(type, ObjectClipboard::kText))
    return Face<DataModel::IConstCaptureString>(*m_object) != nullptr ||
           Face<DataModel::IConstCaptureParam>(*m_object) != nullptr;
  // A parameter can travel as text but not as a file path, which needs a string.
  if (Is(type, ObjectClipboard::kFilePath))
    return Face<DataModel::IConstCaptureString>(*m_object) != nullptr;
  return Face<Serialization::IValueSerialize>(*m_object) != nullptr;
}

bool CObjectDataProvider::WriteData(System::IClipboard& clipboard, const char* format)
{
  // CanWrite comes first because it rules out the null object that the lines below dereference.
  if (!CanWrite() || (format != nullptr && !(m_format == format)))
    return false;
  const char* type = applicativeType.GetString();
  auto* string = Face<DataModel::IConstCaptureString>(*m_object);
  if (Is(type, ObjectClipboard::kText))
  {
    if (string != nullptr)
      return System::SetClipboardText(clipboard, string->GetValue());
    // Needs no null check: CanWrite accepted the text type for a string or a parameter, and the
    // string has just been ruled out.
    const auto* param = Face<DataModel::IConstCaptureParam>(*m_object);
    const DataModel::Objects::IParamValueToText* converter = param->GetInfo().GetValueToText();
    if (converter == nullptr)
      return false;
    char* text = nullptr;
    converter->ValueToText(param->GetValue(), text);
    // Takes over the buffer, which has to come from new[], so it is freed whether or not the
    // clipboard accepts the text.
    std::unique_ptr<char[]> owned(text);
    return text != nullptr && System::SetClipboardText(clipboard, text);
  }
  if (Is(type, ObjectClipboard::kFilePath))
    return System::SetClipboardFileURL(clipboard, string->GetValue());
  Serialization::CObjectClipboard objects(clipboard);
  Containers::CNamedAttributes context;
  if (!copyContext.IsEmpty())
    context.SetValue("ApplicativeContext", copyContext.GetString());
  objects.SetContext(static_cast<const Containers::IConstNamedAttributes*>(&context));
  const CModelObjectSerializer serializer(*m_object);
  // An empty applicative type is passed as null. The receiver's TakeObject does the same, so both
  // ends name the kind alike.
  return objects.Copy(serializer, ObjectClipboard::MakeTypeTag(m_object).GetString(),
                      applicativeType.IsEmpty() ? nullptr : type);
}
} // namespace Korva::AppEngine

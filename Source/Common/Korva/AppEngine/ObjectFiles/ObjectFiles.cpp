/*
 * Saves one model object to a file and loads it back, trying the object's own file saver or loader
 * first and falling back to an XML document. On the XML path, saving writes two type labels before
 * the content, and loading compares both with what the caller and the object expect before it
 * changes anything in the object. Content is read in two steps, metadata and then value, and the
 * value step takes a snapshot first so that a refused value can be undone. The content functions
 * work on any stream, not just on files.
 */
#include "Korva/AppEngine/ObjectFiles/ObjectFiles.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/Exposure/IFileLoader.h"
#include "Korva/DataModel/Exposure/IFileSaver.h"
#include "Korva/DataModel/IConstObjectInfo.h"
#include "Korva/DataModel/IObjectsGroup.h"
#include "Korva/DataModel/NamedObjectPersistence.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/Runtime/TInterfaceTraits.h"
#include "Korva/Serialization/Streams/CReadDataStreamAttribute.h"
#include "Korva/Serialization/Streams/CWriteDataStreamAttribute.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"

#include <cstring>
#include <memory>
#include <string>

namespace Korva::AppEngine {
namespace {
constexpr const char kFilePathType[] = "system::filepath";
constexpr const char kContent[] = "content";

template <class I>
I* Face(Runtime::IDynamicObject& object)
{
  return static_cast<I*>(object.GetInterface(Runtime::TInterfaceTraits<I>::GetInterfaceId()));
}

bool IsEmpty(const char* text)
{
  return text == nullptr || *text == '\0';
}

// The file's text under name equals expected; a file without it passes.
bool StoredTextMatches(const Serialization::CXmlDataObject& document, const char* name, const char* expected)
{
  char* stored = nullptr;
  if (!document.ReadString(name, stored))
    return true;
  // ReadString hands over an array that the caller must free, hence the owning pointer. A null
  // text compares as an empty one.
  std::unique_ptr<char[]> owned(stored);
  return std::strcmp(stored != nullptr ? stored : "", expected) == 0;
}

void CopyAttributes(const Containers::IConstNamedAttributes& from, Containers::CNamedAttributes& to)
{
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(from.CreateNamesIterator());
  for (names->Start(); !names->IsDone(); names->Next())
    to.SetValue(names->GetCurrent(), from.GetValue(names->GetCurrent()));
}
} // namespace

const char* ObjectDataTypeId(const Runtime::IDynamicObject& object)
{
  // The order decides for an object that answers several of these interfaces: the first match
  // names its kind, both in the saved label and in the check at loading.
  static const char* const kinds[] = {DataModel::Ids::kIConstCaptureParam,
                                      DataModel::Ids::kIConstCaptureString,
                                      DataModel::Ids::kIConstCaptureCurve,
                                      DataModel::Ids::kIConstCaptureSurface,
                                      DataModel::Ids::kIConstCaptureCustomProperty,
                                      DataModel::IConstObjectsGroup::GetInterfaceId()};
  for (const char* kind : kinds)
    if (object.GetInterface(kind) != nullptr)
      return kind;
  return nullptr;
}

bool SaveObjectToFile(Runtime::IDynamicObject& object, const char* path, const char* applicativeType,
                      const char* saveContext)
{
  if (path == nullptr)
    return false;
  // A saver of the object that reports failure does not end the operation; the XML form is tried
  // next.
  if (auto* saver = Face<DataModel::IFileSaver>(object); saver != nullptr && saver->SaveToFile(path))
    return true;
  if (Face<Serialization::IValueSerialize>(object) == nullptr)
    return false;
  Serialization::CXmlDataObject document("Export", 0);
  Containers::CNamedAttributes context;
  if (!IsEmpty(saveContext))
  {
    context.SetValue("ApplicativeContext", saveContext);
    document.SetContext(static_cast<const Containers::IConstNamedAttributes*>(&context));
  }
  const char* dataType = ObjectDataTypeId(object);
  // The chain stops at the first failed write, and the file is touched only when all three
  // succeeded. A null type is written as an empty text, so both labels are present in a saved
  // document.
  const bool filled = document.WriteString("applicative_type", applicativeType != nullptr ? applicativeType : "") &&
                      document.WriteString("data_type", dataType != nullptr ? dataType : "") &&
                      WriteObjectContent(document, object);
  return filled && document.SaveToFile(path);
}

bool LoadObjectFromFile(Runtime::IDynamicObject& object, const char* path, const char* applicativeType,
                        const char* loadContext, const Containers::IConstNamedAttributes* extra)
{
  if (path == nullptr)
    return false;
  // An object without the writable string interface falls through and is loaded from the file like
  // any other, with "system::filepath" then compared as an ordinary label.
  if (applicativeType != nullptr && std::strcmp(applicativeType, kFilePathType) == 0)
    if (auto* string = Face<DataModel::ICaptureString>(object))
    {
      string->SetValue(path);
      return true;
    }
  if (auto* loader = Face<DataModel::IFileLoader>(object); loader != nullptr && loader->LoadFromFile(path))
    return true;
  auto* deserializer = Face<Serialization::IValueDeSerialize>(object);
  if (deserializer == nullptr)
    return false;
  Serialization::CXmlDataObject document("Root", 0);
  Containers::CNamedAttributes context;
  if (extra != nullptr)
    CopyAttributes(*extra, context);
  // Set after the extra attributes are copied, so loadContext is the last value given under this
  // name even when extra has one too.
  if (!IsEmpty(loadContext))
    context.SetValue("ApplicativeContext", loadContext);
  if (extra != nullptr || !IsEmpty(loadContext))
    document.SetContext(static_cast<const Containers::IConstNamedAttributes*>(&context));
  if (!document.LoadFromFile(path))
    return false;
  // Both checks must pass: a file of the right kind made for another use is
  // refused as well.
  const bool typeAccepted = IsEmpty(applicativeType) || StoredTextMatches(document, "applicative_type", applicativeType);
  const char* dataType = ObjectDataTypeId(object);
  const bool kindAccepted = dataType == nullptr || StoredTextMatches(document, "data_type", dataType);
  if (!typeAccepted || !kindAccepted)
    return false;
  return ReadObjectContentOrKeep(object, *deserializer, document);
}

bool WriteObjectContent(Serialization::IWriteDataStream& stream, Runtime::IDynamicObject& object)
{
  return DataModel::SerializeNamedObject(stream, kContent, &object,
                                         &DataModel::CDataModelPersistencyPolicy::GetInstance());
}

bool ReadObjectContentOrKeep(Runtime::IDynamicObject& object, Serialization::IValueDeSerialize& value,
                             const Serialization::IReadDataStream& stream)
{
  // False here means the value is not to be read, which is no failure: the object keeps its value
  // and the caller gets true.
  if (!DataModel::DeSerializeObjectMetadata(stream, kContent, Face<DataModel::IConstObjectInfo>(object),
                                            &DataModel::CDataModelPersistencyPolicy::GetInstance()))
    return true;
  return ReadObjectValueOrKeep(object, value, stream, kContent);
}

bool ReadObjectValueOrKeep(Runtime::IDynamicObject& object, Serialization::IValueDeSerialize& value,
                           const Serialization::IReadDataStream& stream, const char* name)
{
  // The value as it is, to put back when the new one is refused.
  Serialization::CXmlDataObject kept("Root", 0);
  // The snapshot is written and read back under the same context as the incoming stream, so a
  // serializer that depends on the context sees the same one both times.
  kept.SetContext(stream.GetContext());
  auto* serializer = Face<Serialization::IValueSerialize>(object);
  Serialization::CWriteDataStreamAttribute keptValue(kept, "value");
  const bool canRestore = serializer != nullptr && serializer->SerializeValue(keptValue);
  if (value.DeSerializeValue(Serialization::CReadDataStreamAttribute(stream, name)))
    return true;
  // Putting the old value back does not change the answer: the result stays false because the new
  // value was refused.
  if (canRestore)
    (void)value.DeSerializeValue(Serialization::CReadDataStreamAttribute(kept, "value"));
  return false;
}
} // namespace Korva::AppEngine

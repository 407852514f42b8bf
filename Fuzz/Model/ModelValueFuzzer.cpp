// The value of one published model object as an object file or clipboard
// data carries it: the first byte picks the kind (parameter, string, curve,
// surface, custom property, objects group) and whether the stream is
// incremental, the rest is an XML document whose "content" is read through
// the object's value reader. A value that reads writes back a document that
// reads into a fresh object of the kind, which writes the same document
// again.

#include "FuzzCheck.h"
#include "Support/IncrementalStreamView.h"

#include <Korva/DataModel/CDataModelPersistencyPolicy.h>
#include <Korva/DataModel/CObjectsGroup.h>
#include <Korva/DataModel/Exposure/CDynamicObjectBuilder.h>
#include <Korva/DataModel/Objects/Curves/CCaptureCurve.h>
#include <Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h>
#include <Korva/DataModel/Objects/Params/CCaptureParam.h>
#include <Korva/DataModel/Objects/Params/CCaptureString.h>
#include <Korva/Serialization/Streams/CReadDataStreamAttribute.h>
#include <Korva/Serialization/Streams/CWriteDataStreamAttribute.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>
#include <Korva/Serialization/Serializers/IValueSerialize.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {
using namespace Korva;

constexpr int kKinds = 6;

// One object of each kind; the group holds a parameter and a string of its
// own.
struct SObjects
{
  SObjects()
  {
    group.AddObject("p", member.get());
    group.AddObject("s", memberString.get());
  }
  ~SObjects()
  {
    group.RemoveObject("p");
    group.RemoveObject("s");
  }

  Runtime::CDynamicObject* Build(int kind)
  {
    const DataModel::CDynamicObjectBuilder builder(&DataModel::CDataModelPersistencyPolicy::GetInstance());
    switch (kind)
    {
    case 0: return builder.CreateForParam(param, false);
    case 1: return builder.CreateForString(string, false);
    case 2: return builder.CreateForCurve(curve, false);
    case 3: return builder.CreateForSurface(surface, false);
    case 4: return builder.CreateForCustomProperty(property, false);
    default: return builder.CreateForObjectsGroup(group, false);
    }
  }

  DataModel::Objects::CCaptureParam param;
  DataModel::Objects::CCaptureString string;
  DataModel::Objects::CCaptureCurve curve;
  DataModel::Objects::CCaptureSurface surface;
  DataModel::Objects::CCaptureCustomProperty property;
  DataModel::Objects::CCaptureParam groupParam;
  DataModel::Objects::CCaptureString groupString;
  const DataModel::CDynamicObjectBuilder memberBuilder;
  std::unique_ptr<Runtime::CDynamicObject> member{memberBuilder.CreateForParam(groupParam, false)};
  std::unique_ptr<Runtime::CDynamicObject> memberString{memberBuilder.CreateForString(groupString, false)};
  DataModel::CObjectsGroup group;
};

std::string Save(Runtime::IDynamicObject& object)
{
  Serialization::CXmlDataObject document("Export");
  Serialization::CWriteDataStreamAttribute holder(document, "content");
  auto* writer =
      static_cast<Serialization::IValueSerialize*>(object.GetInterface(Serialization::IValueSerialize::GetInterfaceId()));
  KORVA_FUZZ_CHECK(writer != nullptr && writer->SerializeValue(holder));
  char* text = nullptr;
  KORVA_FUZZ_CHECK(document.SaveToString(text));
  std::string saved(text);
  delete[] text;
  return saved;
}

bool Read(Runtime::IDynamicObject& object, const Serialization::IReadDataStream& stream)
{
  auto* reader = static_cast<Serialization::IValueDeSerialize*>(
      object.GetInterface(Serialization::IValueDeSerialize::GetInterfaceId()));
  const Serialization::CReadDataStreamAttribute holder(stream, "content");
  return reader->DeSerializeValue(holder);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const int kind = data[0] % kKinds;
  const bool incremental = (data[0] / kKinds) % 2 == 1;
  Serialization::CXmlDataObject document("Export");
  if (!document.LoadFromString(reinterpret_cast<const char*>(data + 1), size - 1))
    return 0;
  SObjects objects;
  const std::unique_ptr<Runtime::CDynamicObject> object(objects.Build(kind));
  const bool read = incremental ? Read(*object, Korva::Testing::CIncrementalStreamView(document)) : Read(*object, document);
  KORVA_FUZZ_CHECK(!incremental || read);
  if (!read)
    return 0;
  const std::string saved = Save(*object);
  Serialization::CXmlDataObject reloaded("Export");
  KORVA_FUZZ_CHECK(reloaded.LoadFromString(saved.c_str(), saved.size()));
  SObjects fresh;
  const std::unique_ptr<Runtime::CDynamicObject> copy(fresh.Build(kind));
  KORVA_FUZZ_CHECK(Read(*copy, reloaded));
  KORVA_FUZZ_CHECK(Save(*copy) == saved);
  return 0;
}

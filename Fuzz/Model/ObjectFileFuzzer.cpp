// Object files as the load actions read them. A file is refused, leaving the
// object as it was, whenever tinyxml2 finds on its root an applicative type
// other than the one asked for or a data type other than the object's; a file
// that loads gives a value that saves to a file loading back the same value,
// and the same metadata (the object's lock, read from "content.meta").

#include "FuzzCheck.h"
#include "FuzzWorkFolder.h"

#include <Korva/AppEngine/ObjectFiles/ObjectFiles.h>
#include <Korva/DataModel/Exposure/CDynamicObjectBuilder.h>
#include <Korva/DataModel/Objects/Params/CCaptureParam.h>
#include <Korva/DataModel/Objects/Params/CMTCaptureParam.h>
#include <Korva/DataModel/Objects/Params/CMTSharedMetadata.h>

#include <tinyxml2.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {
using Korva::DataModel::Objects::CCaptureParam;

struct CParamObject
{
  CParamObject()
  {
    param.GetWritableInfo().SetMin(-1e300);
    param.GetWritableInfo().SetMax(1e300);
    param.SetValue(123.5);
    lock = metadata.AddLockedParam(false);
    param.GetWritableInfo().AttachMetadata(&metadata, false);
    object.reset(Korva::DataModel::CDynamicObjectBuilder().CreateForParam(param, false));
  }
  Korva::DataModel::Objects::CMTSharedMetadata metadata;
  Korva::DataModel::Objects::CMTCaptureParam* lock = nullptr;
  CCaptureParam param;
  std::unique_ptr<Korva::Runtime::IDynamicObject> object;
};

bool SameValue(double a, double b)
{
  return a == b || (std::isnan(a) && std::isnan(b));
}

// What tinyxml2 says the root refuses, when it parses the text at all.
bool RootRefuses(const std::string& path)
{
  tinyxml2::XMLDocument document;
  if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr)
    return false;
  const char* type = document.RootElement()->Attribute("applicative_type");
  const char* kind = document.RootElement()->Attribute("data_type");
  return (type != nullptr && std::strcmp(type, "preset") != 0) ||
         (kind != nullptr && std::strcmp(kind, "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}") != 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static CFuzzWorkFolder folder("korva-object-file");
  const std::string input = folder.path + "/input.xml";
  const std::string output = folder.path + "/output.xml";
  std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  CParamObject target;
  const bool loaded = Korva::AppEngine::LoadObjectFromFile(*target.object, input.c_str(), "preset", "", nullptr);
  if (!loaded)
  {
    KORVA_FUZZ_CHECK(target.param.GetValue() == 123.5);
    return 0;
  }
  KORVA_FUZZ_CHECK(!RootRefuses(input));
  KORVA_FUZZ_CHECK(Korva::AppEngine::SaveObjectToFile(*target.object, output.c_str(), "preset", ""));
  CParamObject again;
  KORVA_FUZZ_CHECK(Korva::AppEngine::LoadObjectFromFile(*again.object, output.c_str(), "preset", "", nullptr));
  KORVA_FUZZ_CHECK(SameValue(again.param.GetValue(), target.param.GetValue()));
  KORVA_FUZZ_CHECK(SameValue(again.lock->GetValue(), target.lock->GetValue()));
  return 0;
}

// The "value_format" attribute of a skin. The input is the attribute's text
// and the first eight bytes the value printed with it. A format the reader
// takes prints exactly as printf prints "%" format "f" (an empty one as the
// default format); one it refuses leaves
// the converter's format as it was and gives one warning.

#include "FuzzCheck.h"

#include <Korva/AppEngine/Attributes/ValueFormatAttributes.h>
#include <Korva/Containers/CNamedAttributes.h>
#include <Korva/CoreUtilities/CMemMessageLog.h>
#include <Korva/DataModel/Objects/Text/CParamValueToText.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  using namespace Korva;
  if (size < sizeof(double))
    return 0;
  double value = 0;
  std::memcpy(&value, data, sizeof value);
  if (!std::isfinite(value) || std::fabs(value) > 1e12)
    value = 1.25;
  const std::string format(reinterpret_cast<const char*>(data) + sizeof value, size - sizeof value);
  if (format.find('\0') != std::string::npos)
    return 0;

  DataModel::Objects::CParamValueToText converter(nullptr, false, nullptr);
  KORVA_FUZZ_CHECK(converter.SetValueFormat(".3"));
  Containers::CNamedAttributes attributes;
  attributes.SetValue("value_format", format.c_str());
  CoreUtilities::CMemMessageLog log;
  AppEngine::ReadValueFormatAttributes(converter, attributes, "", &log, "PARAM");
  if (log.GetMessageCount() > 0)
  {
    KORVA_FUZZ_CHECK(log.GetMessageCount() == 1 && log.GetMessageType(0) == 1);
    KORVA_FUZZ_CHECK(std::strcmp(converter.GetValueFormat(), ".3") == 0);
    return 0;
  }
  KORVA_FUZZ_CHECK(format == converter.GetValueFormat());
  char* text = nullptr;
  converter.ValueToText(value, text);
  char expected[DataModel::Objects::CParamValueToText::kNumberBufferSize];
  // An empty format is the converter's default.
  const std::string printfFormat =
      format.empty() ? DataModel::Objects::CParamValueToText::kDefaultFormat : "%" + format + "f";
  std::snprintf(expected, sizeof expected, printfFormat.c_str(), value);
  KORVA_FUZZ_CHECK(text != nullptr && std::strcmp(text, expected) == 0);
  delete[] text;
  return 0;
}

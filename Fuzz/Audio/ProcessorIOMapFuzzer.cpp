// The saved form of a slot's I/O map, as a preset carries it. Whatever map the
// reader accepts must save, read back equal, and save to the same text; a
// refused document must leave the map as it was.
#include "FuzzXml.h"

#include "Korva/Audio/DSP/Composites/CProcessorIOMap.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <cstdint>
#include <cstring>
#include <string>

using Korva::Audio::DSP::CProcessorIOMap;
using Korva::Serialization::CXmlDataObject;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CXmlDataObject document("ioMap");
  if (!document.LoadFromString(reinterpret_cast<const char*>(data), size))
    return 0;
  CProcessorIOMap map;
  map.SetInputsCount(2);
  const CProcessorIOMap before(map);
  if (!map.DeSerializeFrom(document))
  {
    KORVA_FUZZ_CHECK(map == before);
    return 0;
  }
  for (int channel = -1; channel <= CProcessorIOMap::kMaxChannels; ++channel)
  {
    const int input = map.GetInputForChannel(channel);
    KORVA_FUZZ_CHECK(input == -1 || map.GetInputMap(input) == channel);
  }
  const std::string saved = SaveAsXml(map, "ioMap");
  CXmlDataObject reread("ioMap");
  KORVA_FUZZ_CHECK(reread.LoadFromString(saved.c_str(), saved.size()));
  CProcessorIOMap copy;
  KORVA_FUZZ_CHECK(copy.DeSerializeFrom(reread));
  KORVA_FUZZ_CHECK(copy == map);
  KORVA_FUZZ_CHECK(SaveAsXml(copy, "ioMap") == saved);
  return 0;
}

// The stored form of a cell's built-in plug-in value: the hosting options
// (channel map, oversampling, tail, latency) followed by the class id, the
// plug-in's state text and its name. Whatever is read, only the registered
// built-in effect may come to be held; what the value writes back reads
// into a fresh value that writes the same text again.
#include "FuzzWorkFolder.h"
#include "FuzzXml.h"

#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include "Support/BuiltInTestEffects.h"

#include <cstdint>
#include <string>

using Korva::Audio::PluginHost::CBuiltInPluginPropertyValue;
using Korva::Serialization::CXmlDataObject;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // The test effect's plug-in makes its preferences folder when it is built.
  static const CFuzzHome home("korva-fuzz-home");
  static Korva::Testing::CBuiltInTestGain gain;
  KORVA_FUZZ_CHECK(gain.IsRegistered());
  CXmlDataObject document("Value");
  if (!document.LoadFromString(reinterpret_cast<const char*>(data), size))
    return 0;
  CBuiltInPluginPropertyValue value;
  (void)value.DeSerializeFrom(document);
  const bool held = value.GetPlugin() != nullptr;
  KORVA_FUZZ_CHECK(held == (value.GetBuiltInId() == Korva::Testing::CBuiltInTestGain::kClassId));
  KORVA_FUZZ_CHECK(held == value.GetLoadError().empty());

  const std::string saved = SaveAsXml(value, "Value");
  CXmlDataObject reread("Value");
  KORVA_FUZZ_CHECK(reread.LoadFromString(saved.c_str(), saved.size()));
  CBuiltInPluginPropertyValue copy;
  (void)copy.DeSerializeFrom(reread);
  KORVA_FUZZ_CHECK(copy.GetBuiltInId() == value.GetBuiltInId());
  KORVA_FUZZ_CHECK((copy.GetPlugin() != nullptr) == held);
  KORVA_FUZZ_CHECK(SaveAsXml(copy, "Value") == saved);
  return 0;
}

// An ".aupreset" file as a user hands it to the AU host: any bytes.
// Oracles: a refused file leaves the dictionary empty; an accepted one
// writes back to a property list that reads as the same dictionary, and
// that written form is a fixed point.
#include "FuzzCheck.h"
#include "Korva/Audio/AUHost/CAUPresetFile.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  using Korva::Audio::AUHost::CAUPresetFile;
  AU::CAUDictionary dictionary;
  dictionary.SetNumber("stale", 1);
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!CAUPresetFile::FromPropertyList(text.c_str(), text.size(), dictionary))
  {
    KORVA_FUZZ_CHECK(dictionary.GetValues().empty());
    return 0;
  }
  const std::string written = CAUPresetFile::ToPropertyList(dictionary);
  AU::CAUDictionary again;
  KORVA_FUZZ_CHECK(CAUPresetFile::FromPropertyList(written.c_str(), written.size(), again));
  KORVA_FUZZ_CHECK(again == dictionary);
  KORVA_FUZZ_CHECK(CAUPresetFile::ToPropertyList(again) == written);
  return 0;
}

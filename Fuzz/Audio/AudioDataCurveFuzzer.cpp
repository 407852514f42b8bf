// The saved form of the audio data curve: "isNull", then the audio data in
// the audio file layer's saved form. Whatever curve the reader accepts must
// save, read back, save to the same text and draw the same values; a refused
// document leaves the curve empty.
#include "FuzzCheck.h"

#include "Korva/Audio/DSP/Buffers/CAudioDataCurve.h"
#include "Korva/Audio/IO/AudioDataSerialization.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using Korva::Audio::CAudioDataCurve;
using Korva::Audio::IAudioData;
using Korva::Serialization::CXmlDataObject;

namespace {

std::string Save(const CAudioDataCurve& curve)
{
  CXmlDataObject document("curve");
  KORVA_FUZZ_CHECK(curve.SerializeTo(document));
  char* text = nullptr;
  KORVA_FUZZ_CHECK(document.SaveToString(text));
  std::string saved(text);
  delete[] text;
  return saved;
}

bool SameValue(double a, double b)
{
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Korva::Audio::InstallAudioDataFormat();

  CXmlDataObject document("curve");
  if (!document.LoadFromString(reinterpret_cast<const char*>(data), size))
    return 0;
  CAudioDataCurve curve;
  if (!curve.DeSerializeFrom(document))
  {
    KORVA_FUZZ_CHECK(curve.GetData() == nullptr);
    return 0;
  }
  const std::string saved = Save(curve);
  CXmlDataObject reread("curve");
  KORVA_FUZZ_CHECK(reread.LoadFromString(saved.c_str(), saved.size()));
  CAudioDataCurve copy;
  KORVA_FUZZ_CHECK(copy.DeSerializeFrom(reread));
  KORVA_FUZZ_CHECK(Save(copy) == saved);
  KORVA_FUZZ_CHECK((copy.GetData() == nullptr) == (curve.GetData() == nullptr));
  for (const double position : {-0.5, 0.0, 0.25, 0.5, 0.999, 1.0, 7.0})
    KORVA_FUZZ_CHECK(SameValue(copy.Evaluate(position), curve.Evaluate(position)));
  return 0;
}

// The saved forms of the DSP library's curves as presets and states carry
// them: a typed record naming the class (the response functions, the biquad
// cascade with its "biquads" level, the waveshaping curves) and its values.
// Whatever the reader accepts must save, read back, save to the same text and
// evaluate exactly as before; clones evaluate the same.
#include "FuzzCheck.h"

#include "Korva/Audio/DSP/Functions/CBiquadFrequencyResponse.h"
#include "Korva/Audio/DSP/Functions/CCombFilterFrequencyResponse.h"
#include "Korva/Audio/DSP/Functions/CFilterCascadeGainResponse.h"
#include "Korva/Audio/DSP/Functions/CMonoQuadFrequencyResponse.h"
#include "Korva/Audio/DSP/Functions/CWaveShapingFunction.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using namespace Korva::Audio::DSP::Functions;
using Korva::Math::IFunction;
using Korva::Serialization::CTypeSerializer;
using Korva::Serialization::CXmlDataObject;
using Korva::Serialization::TRuntimeDeSerializer;

namespace {

// Compares the text of the ids, not their addresses, so an id matches wherever its characters are
// stored. A class outside this list ends the input in the caller before any property is checked.
bool IsOurs(const char* id)
{
  const char* ours[] = {CMonoQuadGain::GetClassId(),   CMonoQuadPhaseShift::GetClassId(),
                        CBiquadGain::GetClassId(),     CBiquadPhaseShift::GetClassId(),
                        CCombFilterGain::GetClassId(), CCombFilterIIRGain::GetClassId(),
                        CFilterCascadeGainResponse::GetClassId(), CWaveShapingFunction::GetClassId(),
                        CAsymWaveShapingFunction::GetClassId()};
  for (const char* own : ours)
    if (std::strcmp(id, own) == 0)
      return true;
  return false;
}

std::unique_ptr<IFunction> Read(const CXmlDataObject& document)
{
  // Starts as null so that the delete on the failure path does nothing when the reader has made no
  // object.
  IFunction* function = nullptr;
  TRuntimeDeSerializer<IFunction> reader(function);
  if (!document.ReadObject("function", reader))
  {
    // A read can fail after the object was created, and nothing else owns it at this point.
    delete function;
    return nullptr;
  }
  return std::unique_ptr<IFunction>(function);
}

// Both the reference text and the text of the copy come from here, under the same element names,
// so the two strings can be compared directly. SaveToString hands over an array that is copied
// into the string and then freed with delete[].
std::string Save(const IFunction& function)
{
  CXmlDataObject document("curve");
  KORVA_FUZZ_CHECK(document.WriteObject("function", CTypeSerializer(&function)));
  char* text = nullptr;
  KORVA_FUZZ_CHECK(document.SaveToString(text));
  std::string saved(text);
  delete[] text;
  return saved;
}

// Compares bits, because == would accept 0.0 against -0.0 and reject NaN against NaN. Two NaNs
// count as equal whatever their payloads.
bool SameValue(double a, double b)
{
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CXmlDataObject document("curve");
  if (!document.LoadFromString(reinterpret_cast<const char*>(data), size))
    return 0;
  const std::unique_ptr<IFunction> function = Read(document);
  // The null test comes first, since a failed read has no type id to ask for.
  if (function == nullptr || !IsOurs(function->GetTypeId()))
    return 0;
  if (const auto* cascade = dynamic_cast<const CFilterCascadeGainResponse*>(function.get()))
    KORVA_FUZZ_CHECK(cascade->GetBiquadsCount() <= CFilterCascadeGainResponse::kMaxBiquads);

  // The first saved text is the reference, not the input, which may write the same values with
  // other spacing or attribute order.
  const std::string saved = Save(*function);
  CXmlDataObject reread("curve");
  KORVA_FUZZ_CHECK(reread.LoadFromString(saved.c_str(), saved.size()));
  const std::unique_ptr<IFunction> copy = Read(reread);
  KORVA_FUZZ_CHECK(copy != nullptr);
  KORVA_FUZZ_CHECK(std::strcmp(copy->GetTypeId(), function->GetTypeId()) == 0);
  KORVA_FUZZ_CHECK(Save(*copy) == saved);

  const std::unique_ptr<IFunction> clone(function->Clone());
  // One list serves all the classes: small values around -1 to 1 and large ones up to 96000. The
  // original is evaluated first at each point, and both the copy and the clone must give its exact
  // result.
  for (const double x : {-1.0, 0.0, 0.1, 0.5, 0.99, 1.0, 20.0, 1000.0, 12345.0, 24000.0, 96000.0})
  {
    const double value = function->Evaluate(x);
    KORVA_FUZZ_CHECK(SameValue(copy->Evaluate(x), value));
    KORVA_FUZZ_CHECK(SameValue(clone->Evaluate(x), value));
  }
  return 0;
}

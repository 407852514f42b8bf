// Saved function objects from presets and states: an XML document whose "f",
// "g" and "c" fields hold a function of one variable, one of two variables and
// a constant in the typed-object form. Whatever a field reads into is saved
// again and read back: the second object has the same class, the same values
// at a set of points and saves to the same text. A composition read from the
// document never holds a null member.

#include "FuzzCheck.h"

#include "Korva/Math/Compositions/CConstantComposition.h"
#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Functions/IConstant.h"
#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using Korva::Serialization::CTypeSerializer;
using Korva::Serialization::CXmlDataObject;
using Korva::Serialization::TRuntimeDeSerializer;

namespace {
constexpr double kPoints[] = {-2.5, -1.0, -0.0, 0.0, 0.25, 0.5, 1.0, 3.0};

bool SameNumber(double a, double b)
{
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

std::string SaveField(const Korva::Serialization::ITypeSerializable* object)
{
  CXmlDataObject document("Root", 0);
  KORVA_FUZZ_CHECK(document.WriteObject("x", CTypeSerializer(object)));
  char* text = nullptr;
  KORVA_FUZZ_CHECK(document.SaveToString(text));
  const std::unique_ptr<char[]> owner(text);
  return text;
}

template <class I>
std::unique_ptr<I> LoadField(const std::string& text)
{
  CXmlDataObject document("Root", 0);
  KORVA_FUZZ_CHECK(document.LoadFromString(text.c_str(), text.size()));
  I* object = nullptr;
  TRuntimeDeSerializer<I> reader(&object);
  KORVA_FUZZ_CHECK(document.ReadObject("x", reader));
  return std::unique_ptr<I>(object);
}

double ValueAt(const Korva::Math::IFunction& f, double x, double)
{
  return f.Evaluate(x);
}
double ValueAt(const Korva::Math::IBinaryFunction& f, double x, double y)
{
  return f.Evaluate(x, y);
}
double ValueAt(const Korva::Math::IConstant& f, double, double)
{
  return f.GetValue();
}

template <class I>
void CheckField(const CXmlDataObject& input, const char* name)
{
  I* read = nullptr;
  TRuntimeDeSerializer<I> reader(&read);
  if (!input.ReadObject(name, reader) || read == nullptr)
    return;
  const std::unique_ptr<I> first(read);
  const std::string saved = SaveField(first.get());
  const std::unique_ptr<I> second = LoadField<I>(saved);
  KORVA_FUZZ_CHECK(second != nullptr);
  KORVA_FUZZ_CHECK(std::strcmp(first->GetTypeId(), second->GetTypeId()) == 0);
  for (const double x : kPoints)
    KORVA_FUZZ_CHECK(SameNumber(ValueAt(*first, x, 0.5 - x), ValueAt(*second, x, 0.5 - x)));
  KORVA_FUZZ_CHECK(SaveField(second.get()) == saved);
  const std::unique_ptr<I> clone(first->Clone());
  KORVA_FUZZ_CHECK(clone != nullptr && SaveField(clone.get()) == saved);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CXmlDataObject input("Root", 0);
  if (!input.LoadFromString(reinterpret_cast<const char*>(data), size))
    return 0;
  CheckField<Korva::Math::IFunction>(input, "f");
  CheckField<Korva::Math::IBinaryFunction>(input, "g");
  CheckField<Korva::Math::IConstant>(input, "c");

  Korva::Math::CConstantComposition composition;
  input.ReadObject("composition", composition);
  KORVA_FUZZ_CHECK(composition.GetFunction() != nullptr && composition.GetConstant() != nullptr);
  (void)composition.GetValue();
  return 0;
}

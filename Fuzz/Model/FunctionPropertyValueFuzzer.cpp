// Saved function-valued property values (custom properties of presets and
// skins): an XML document whose "object" field holds a curve or a surface in
// the typed-object form. A value that reads is saved again and read back: the
// second value holds a function of the same class that saves to the same
// text, a clone compares equal to it and the two reads do not (each holds its
// own function object).

#include "FuzzCheck.h"

#include "Korva/GUI/GenericPropertyValueWrapper.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using Korva::Serialization::CXmlDataObject;

namespace {
std::string Save(const Korva::DataModel::Objects::IDynamicPropertyValue& value)
{
  CXmlDataObject document("Root", 0);
  KORVA_FUZZ_CHECK(value.SerializeTo(document));
  char* text = nullptr;
  KORVA_FUZZ_CHECK(document.SaveToString(text));
  const std::unique_ptr<char[]> owner(text);
  return text;
}

template <class Value>
void Check(const CXmlDataObject& input)
{
  Value first;
  if (!first.DeSerializeFrom(input))
    return;
  const std::string saved = Save(first);
  CXmlDataObject document("Root", 0);
  KORVA_FUZZ_CHECK(document.LoadFromString(saved.c_str(), saved.size()));
  Value second;
  KORVA_FUZZ_CHECK(second.DeSerializeFrom(document));
  KORVA_FUZZ_CHECK((first.GetFunction() == nullptr) == (second.GetFunction() == nullptr));
  if (first.GetFunction() != nullptr)
  {
    KORVA_FUZZ_CHECK(std::strcmp(first.GetFunction()->GetTypeId(), second.GetFunction()->GetTypeId()) == 0);
    KORVA_FUZZ_CHECK(!second.IsEqual(first));
  }
  KORVA_FUZZ_CHECK(Save(second) == saved);
  const std::unique_ptr<Korva::DataModel::Objects::IDynamicPropertyValue> clone(first.Clone());
  KORVA_FUZZ_CHECK(clone->IsEqual(first) && Save(*clone) == saved);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CXmlDataObject input("Root", 0);
  if (!input.LoadFromString(reinterpret_cast<const char*>(data), size))
    return 0;
  Check<Korva::DataModel::Objects::CFunctionPropertyValue>(input);
  Check<Korva::DataModel::Objects::CBinaryFunctionPropertyValue>(input);
  return 0;
}

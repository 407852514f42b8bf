// Saved function objects (curves, surfaces and constants of presets and
// models) in the binary blob form of the data streams (the XML form has its
// own target). The first input byte picks the interface, the rest is a blob
// whose field "function" is read by class id.
// Whatever reads must evaluate at a few points without fault, clone to an
// equal object, and save to a blob that reads back to an object that saves
// the same bytes again and evaluates the same.

#include "FuzzCheck.h"

#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Functions/IConstant.h"
#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace Korva;

namespace {

bool SameValue(double a, double b)
{
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

const double kPoints[] = {-1.5, 0.0, 0.25, 1.0, 3.0};

std::vector<double> Values(const Math::IFunction& f)
{
  std::vector<double> values;
  for (const double x : kPoints)
    values.push_back(f.Evaluate(x));
  return values;
}
std::vector<double> Values(const Math::IBinaryFunction& f)
{
  std::vector<double> values;
  for (const double x : kPoints)
    for (const double y : {-0.5, 0.0, 2.0})
      values.push_back(f.Evaluate(x, y));
  return values;
}
std::vector<double> Values(const Math::IConstant& f) { return {f.GetValue()}; }

bool SameValues(const std::vector<double>& a, const std::vector<double>& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!SameValue(a[i], b[i]))
      return false;
  return true;
}

// The blob of a data object holding object under "function"; empty when the
// object cannot be written.
std::vector<uint8_t> Save(const Serialization::ITypeSerializable& object)
{
  Serialization::CMemDataObject data;
  if (!data.WriteObject("function", Serialization::CTypeSerializer(&object)))
    return {};
  std::vector<uint8_t> blob(data.GetBinarySize());
  uint64_t written = 0;
  if (!data.WriteBinary(blob.data(), written))
    return {};
  blob.resize(written);
  return blob;
}

template <class I>
std::unique_ptr<I> Load(const uint8_t* bytes, std::size_t size)
{
  Serialization::CMemDataObject data;
  uint64_t used = size;
  if (!data.ReadBinary(bytes, used))
    return nullptr;
  I* object = nullptr;
  Serialization::TRuntimeDeSerializer<I> reader(object);
  if (!data.ReadObject("function", reader))
  {
    delete object;
    return nullptr;
  }
  return std::unique_ptr<I>(object);
}

template <class I>
void Check(const uint8_t* bytes, std::size_t size)
{
  const std::unique_ptr<I> loaded = Load<I>(bytes, size);
  if (loaded == nullptr)
    return;
  const std::vector<double> values = Values(*loaded);
  const std::unique_ptr<I> clone(loaded->Clone());
  KORVA_FUZZ_CHECK(SameValues(values, Values(*clone)));

  const std::vector<uint8_t> saved = Save(*loaded);
  if (saved.empty())
    return; // nested deeper than a blob may be written
  const std::unique_ptr<I> reloaded = Load<I>(saved.data(), saved.size());
  KORVA_FUZZ_CHECK(reloaded != nullptr);
  KORVA_FUZZ_CHECK(Save(*reloaded) == saved);
  KORVA_FUZZ_CHECK(SameValues(values, Values(*reloaded)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  switch (data[0] % 3)
  {
  case 0:
    Check<Math::IFunction>(data + 1, size - 1);
    break;
  case 1:
    Check<Math::IBinaryFunction>(data + 1, size - 1);
    break;
  default:
    Check<Math::IConstant>(data + 1, size - 1);
    break;
  }
  return 0;
}

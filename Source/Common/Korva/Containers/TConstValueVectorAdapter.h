#pragma once

#include "Korva/Containers/IConstValueVector.h"
#include "Korva/Core/Values/TValueIdentityConverter.h"

namespace Korva::Containers {

// A read-only window on a value vector: value i is the source's value
// firstIndex + i, converted. A count of -1 follows the source's count at
// every call, and a missing source counts as empty. The source is not owned
// and no bounds are tested; the owner may set the three fields directly.
template <class V, class Source = IConstValueVector<V>, class Converter = Core::TValueIdentityConverter<V, V>>
class TConstValueVectorAdapter : public virtual IConstValueVector<V>
{
public:
  TConstValueVectorAdapter() = default;
  explicit TConstValueVectorAdapter(const Source* source, int firstIndex = 0, int count = -1)
      : firstIndex(firstIndex), count(count), source(source)
  {}
  TConstValueVectorAdapter(const TConstValueVectorAdapter&) = default;
  TConstValueVectorAdapter& operator=(const TConstValueVectorAdapter&) = default;
  ~TConstValueVectorAdapter() override = default;

  int GetCount() const override { return count != -1 ? count : (source != nullptr ? source->GetCount() : 0); }
  V GetValue(int index) const override { return Converter::Convert(source->GetValue(firstIndex + index)); }

  int firstIndex = 0;
  int count = -1;
  const Source* source = nullptr;
};

} // namespace Korva::Containers

#pragma once

#include "Korva/Containers/IConstVector.h"
#include "Korva/Containers/TSourceAccess.h"

namespace Korva::Containers {

// Converts an element of a J vector into the I it is seen as (by default the
// implicit pointer conversion, for J deriving from I).
template <class I, class J>
class TConstPointerConverter
{
public:
  static const I* Convert(const J* element) { return element; }
};

// A read-only window on another vector: element i is the source's element
// firstIndex + i, converted. The source is a vector interface of J, or a
// concrete vector or array of J objects or pointers. A count of -1 follows
// the source's count at every call, and a missing source counts as empty.
// The source is not owned and no bounds are tested; the owner may set the
// three fields directly.
template <class I, class J = I, class Source = IConstVector<J>, class Converter = TConstPointerConverter<I, J>>
class TConstVectorAdapter : public virtual IConstVector<I>
{
public:
  TConstVectorAdapter() = default;
  explicit TConstVectorAdapter(const Source* source, int firstIndex = 0, int count = -1)
      : firstIndex(firstIndex), count(count), source(source)
  {}
  ~TConstVectorAdapter() override = default;

  int GetCount() const override
  {
    return count != -1 ? count : (source != nullptr ? Detail::GetSourceCount(*source) : 0);
  }
  const I* GetAt(int index) const override
  {
    return Converter::Convert(Detail::GetSourceElement<J>(*source, firstIndex + index));
  }

  int firstIndex = 0;
  int count = -1;
  const Source* source = nullptr;
};

} // namespace Korva::Containers

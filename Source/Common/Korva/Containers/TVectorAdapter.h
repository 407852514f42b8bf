#pragma once

#include "Korva/Containers/IVector.h"
#include "Korva/Containers/TSourceAccess.h"
#include "Korva/Core/Values/TIdentityConverter.h"

namespace Korva::Containers {

// A window on a vector or array of Item (objects, or pointers to objects)
// seen as an IVector of interface I: element i is item firstIndex + i,
// converted. A count of -1 follows the source's count at every call; a fixed
// count does not; a missing source counts as empty. The source is not owned
// and no bounds are tested. The owner may set the three fields directly.
template <class Item, class I, class Source, class Converter = Core::TIdentityConverter<I, Item>>
class TVectorAdapter : public virtual IVector<I>
{
public:
  TVectorAdapter() = default;
  explicit TVectorAdapter(Source* source, int firstIndex = 0, int count = -1)
      : firstIndex(firstIndex), count(count), source(source)
  {}
  ~TVectorAdapter() override = default;

  int GetCount() const override
  {
    return count != -1 ? count : (source != nullptr ? Detail::GetSourceCount(*source) : 0);
  }
  const I* GetAt(int index) const override { return Converter::Convert((*source)[firstIndex + index]); }
  I* GetAt(int index) override { return Converter::Convert((*source)[firstIndex + index]); }

  int firstIndex = 0;
  int count = -1;
  Source* source = nullptr;
};

} // namespace Korva::Containers

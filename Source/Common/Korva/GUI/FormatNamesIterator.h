#pragma once

#include "Korva/Containers/TStdConstValueIterator.h"
#include "Korva/Core/Text/CCharString.h"

namespace Korva::GUI::Detail {

// Reads format names as texts from a set of names or from the keys of a map.
struct CFormatNameConverter
{
  static const char* Convert(const Core::CCharString& name) { return name.GetString(); }
  template <class Entry>
  static const char* Convert(const Entry& entry)
  {
    return entry.first.GetString();
  }
};

template <class Container>
using TFormatNamesIterator = Containers::TStdConstValueIterator<const char*, Container, CFormatNameConverter>;

} // namespace Korva::GUI::Detail

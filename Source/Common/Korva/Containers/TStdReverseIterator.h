#pragma once

#include "Korva/Containers/TStdIterator.h"

namespace Korva::Containers {

// Walks a standard list (or any container with reverse iterators) from its
// last element to its first.
template <class I, class Container, class Converter = TStdElementConverter>
using TStdReverseIterator = TStdIterator<I, Container, Converter, true>;

} // namespace Korva::Containers

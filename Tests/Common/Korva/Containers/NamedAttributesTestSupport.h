#pragma once

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Containers/IConstValueIterator.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>

// Named-attribute sets made from and turned into plain pairs, for tests.
namespace Korva::Containers::Testing {

// Name to value ("<null>" for a null value); the two iterators must end together.
inline std::map<std::string, std::string> Pairs(const IConstNamedAttributes& attributes)
{
  std::map<std::string, std::string> pairs;
  std::unique_ptr<IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
  std::unique_ptr<IConstValueIterator<const char*>> values(attributes.CreateValuesIterator());
  for (names->Start(), values->Start(); !names->IsDone(); names->Next(), values->Next())
    pairs[names->GetCurrent()] = values->GetCurrent() != nullptr ? values->GetCurrent() : "<null>";
  EXPECT_TRUE(values->IsDone());
  return pairs;
}

inline CNamedAttributes Make(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
  CNamedAttributes attributes;
  for (const auto& [name, value] : pairs)
    attributes.SetValue(name, value);
  return attributes;
}

} // namespace Korva::Containers::Testing

#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Runtime/IConstDynamicObjectsDictionary.h"

namespace Korva::AppEngine {
// Each ";"-separated piece of a list attribute, empty pieces included (they
// name no object; callers report them where they read the ids).
template <class Visit>
void ForEachListed(const std::string& list, Visit visit)
{
  std::string::size_type start = 0;
  while (true)
  {
    const std::string::size_type end = list.find(';', start);
    visit(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
      return;
    start = end + 1;
  }
}

// The entries of a dictionary, copied first so that a walk over them
// survives what the visit does to the dictionaries.
inline std::vector<std::pair<std::string, Runtime::IDynamicObject*>>
EntriesOf(const Runtime::IConstDynamicObjectsDictionary& dictionary)
{
  std::vector<std::pair<std::string, Runtime::IDynamicObject*>> entries;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(dictionary.CreateNamesIterator());
  if (names == nullptr)
    return entries;
  for (names->Start(); !names->IsDone(); names->Next())
    if (const char* name = names->GetCurrent())
      if (Runtime::IDynamicObject* object = dictionary.GetObject(name))
        entries.emplace_back(name, object);
  return entries;
}
} // namespace Korva::AppEngine

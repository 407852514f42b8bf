/*
 * Holds an array of function pointers, some possibly null, under a single ownership flag.
 * Resizing, replacing and clearing release entries through DeleteEntry, which deletes only when
 * the flag is set. Copying yields owned clones, and a successful load also leaves the entries
 * owned. A load gathers its results in a separate list and swaps them in only once the whole read
 * has succeeded.
 */
#include "Korva/Math/Compositions/TNFunctionsAggregate.h"

#include "Korva/Math/Compositions/CFunctionsComposition.h"
#include "Korva/Math/Functions/FunctionObjectFields.h"
#include "Korva/Math/Proxies/NestedObjectAdapters.h"
#include "Korva/Math/Compositions/TFunctionsOperation.h"
#include "Korva/Serialization/Streams/StreamElementAccess.h"

#include <vector>

namespace Korva::Math {

namespace {
constexpr const char* kFunctionsKey = "functions";
const std::string kItemPrefix = "item";

std::string ItemKey(int index) { return Serialization::StreamElementAccess::MakeKey(kItemPrefix, index); }
} // namespace

TNFunctionsAggregate<IFunction>::TNFunctionsAggregate(int count, bool owned) : m_owned(owned ? 1 : 0)
{
  SetCount(count);
}

// The flag is 1 whatever the source holds, because each non-null entry here is a fresh clone that
// this object must delete.
TNFunctionsAggregate<IFunction>::TNFunctionsAggregate(const TNFunctionsAggregate& source) : m_owned(1)
{
  const int count = source.GetCount();
  m_functions.SetSizeAndFill(count, nullptr);
  for (int i = 0; i < count; ++i)
    m_functions[i] = source.m_functions[i] != nullptr ? source.m_functions[i]->Clone() : nullptr;
}

TNFunctionsAggregate<IFunction>::~TNFunctionsAggregate() { Clear(); }

void TNFunctionsAggregate<IFunction>::DeleteEntry(int index)
{
  if (m_owned != 0)
    delete m_functions[index];
  m_functions[index] = nullptr;
}

void TNFunctionsAggregate<IFunction>::SetCount(int count)
{
  if (count < 0)
    count = 0;
  const int current = GetCount();
  if (count == current)
    return;
  // Runs before the resize, while the dropped pointers are still reachable: going from 5 to 3
  // releases entries 3 and 4.
  for (int i = count; i < current; ++i)
    DeleteEntry(i);
  m_functions.SetSizeAndFill(count, nullptr);
}

void TNFunctionsAggregate<IFunction>::SetFunction(int index, IFunction* function)
{
  // Storing the same pointer again must not delete it first, or the slot would be left dangling.
  if (m_functions[index] != function)
    DeleteEntry(index);
  m_functions[index] = function;
}

void TNFunctionsAggregate<IFunction>::Clear()
{
  for (int i = 0; i < GetCount(); ++i)
    DeleteEntry(i);
  m_functions.SetSize(0);
}

bool TNFunctionsAggregate<IFunction>::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return WriteNested(stream, kFunctionsKey, [this](Serialization::IWriteDataStream& level) {
    const int count = GetCount();
    bool written = level.WriteInt(ItemKey(-1).c_str(), count);
    // WriteField stands left of &&, so later entries are still written after one fails.
    for (int i = 0; i < count; ++i)
      written = FunctionObjectFields::WriteField(level, ItemKey(i).c_str(), m_functions[i]) && written;
    return written;
  });
}

bool TNFunctionsAggregate<IFunction>::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const bool incremental = stream.IsIncremental();
  // Changes to borrowed entries go to private copies.
  if (m_owned == 0 && incremental)
  {
    for (int i = 0; i < GetCount(); ++i)
      if (m_functions[i] != nullptr)
        m_functions[i] = m_functions[i]->Clone();
    m_owned = 1;
  }

  // One result per saved item, starting from the current entry when owned.
  // The saved count never sizes anything: items are read one at a time and
  // the first that cannot be read ends the load.
  std::vector<IFunction*> results;
  const bool read = ReadNested(stream, kFunctionsKey, [&](const Serialization::IReadDataStream& level) {
    int count = 0;
    if (!level.ReadInt(ItemKey(-1).c_str(), count) || count < 0)
      return false;
    for (int i = 0; i < count; ++i)
    {
      IFunction* result = (m_owned != 0 && i < GetCount()) ? m_functions[i] : nullptr;
      const bool itemRead = ReadPointerField(level, ItemKey(i).c_str(), result);
      // Stored before the check so that the item that failed is also covered by the cleanup below.
      results.push_back(result);
      if (!itemRead)
        return false;
    }
    return true;
  });

  if (!read)
  {
    for (std::size_t i = 0; i < results.size(); ++i)
    {
      // With results [A, N] over entries [A, B], A is still in use and stays, while N is deleted.
      const bool isCurrent = static_cast<int>(i) < GetCount() && results[i] == m_functions[static_cast<int>(i)];
      if (results[i] != nullptr && !isCurrent)
        delete results[i];
    }
    // A failed full load leaves no entries and returns false; an incremental one keeps its entries
    // and returns true.
    if (!incremental)
      Clear();
    return incremental;
  }

  const int count = static_cast<int>(results.size());
  SetCount(count);
  for (int i = 0; i < count; ++i)
  {
    if (results[i] == nullptr && incremental)
      continue;
    if (m_functions[i] != results[i])
    {
      if (m_owned != 0)
        delete m_functions[i];
      m_functions[i] = results[i];
    }
  }
  // Set only after the loop: set earlier, it would make the loop delete the borrowed entries it
  // replaces.
  m_owned = 1;
  return true;
}

} // namespace Korva::Math

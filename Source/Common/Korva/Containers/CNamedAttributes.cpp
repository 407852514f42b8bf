/*
 * Stores copies of name and value texts in a list that keeps insertion order, with a hash index
 * beside it for lookup. Index keys and iterators point into the list's nodes, so an entry joins
 * the list before the index and leaves the index before the list. Copying from another set goes
 * through CopyFrom, which feeds SetValue pair by pair.
 */
#include "Korva/Containers/CNamedAttributes.h"

#include "Korva/Containers/TStdConstValueIterator.h"

#include <cstring>

namespace Korva::Containers {
namespace {
std::unique_ptr<char[]> CopyText(const char* text)
{
  if (text == nullptr)
    return nullptr;
  const size_t size = std::strlen(text) + 1;
  auto copy = std::make_unique<char[]>(size);
  std::memcpy(copy.get(), text, size);
  return copy;
}
} // namespace

// What the iterators hand out of a pair.
struct CNamedAttributes::CNameOfPair
{
  static const char* Convert(const CPair& pair) { return pair.name.c_str(); }
};

struct CNamedAttributes::CValueOfPair
{
  static const char* Convert(const CPair& pair) { return pair.value.get(); }
};

CNamedAttributes::CNamedAttributes()
{
  m_index.max_load_factor(1.0f);
}

CNamedAttributes::CNamedAttributes(const IConstNamedAttributes& source) : CNamedAttributes()
{
  CopyFrom(source);
}

// A member-wise copy of the index would point into source's nodes, so the entries are set anew.
CNamedAttributes::CNamedAttributes(const CNamedAttributes& source) : CNamedAttributes()
{
  CopyFrom(source);
}

CNamedAttributes& CNamedAttributes::operator=(const IConstNamedAttributes& source)
{
  // Without this test, assigning a set to itself would clear the source before it is read.
  if (&source != static_cast<const IConstNamedAttributes*>(this))
  {
    Clear();
    CopyFrom(source);
  }
  return *this;
}

CNamedAttributes& CNamedAttributes::operator=(const CNamedAttributes& source)
{
  // The cast picks the interface overload; without it this operator would call itself endlessly.
  return *this = static_cast<const IConstNamedAttributes&>(source);
}

CNamedAttributes::~CNamedAttributes() = default;

void CNamedAttributes::CopyFrom(const IConstNamedAttributes& source)
{
  std::unique_ptr<IConstValueIterator<const char*>> names(source.CreateNamesIterator());
  std::unique_ptr<IConstValueIterator<const char*>> values(source.CreateValuesIterator());
  if (!names || !values)
    return;
  names->Start();
  values->Start();
  for (; !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    SetValue(names->GetCurrent(), values->GetCurrent());
}

const char* CNamedAttributes::GetValue(const char* name) const
{
  if (name == nullptr)
    return nullptr;
  const auto found = m_index.find(name);
  return found != m_index.end() ? found->second->value.get() : nullptr;
}

IConstValueIterator<const char*>* CNamedAttributes::CreateNamesIterator() const
{
  return new TStdConstValueIterator<const char*, CPairs, CNameOfPair>(&m_pairs);
}

IConstValueIterator<const char*>* CNamedAttributes::CreateValuesIterator() const
{
  return new TStdConstValueIterator<const char*, CPairs, CValueOfPair>(&m_pairs);
}

void CNamedAttributes::SetValue(const char* name, const char* value)
{
  if (name == nullptr || *name == '\0')
    return;
  const auto found = m_index.find(name);
  if (found != m_index.end())
  {
    // The copy is made before the old text is freed, so value may be the pointer GetValue gave for
    // this name. The entry keeps its place in the order.
    found->second->value = CopyText(value);
    return;
  }
  m_pairs.push_back(CPair{name, CopyText(value)});
  const auto pair = std::prev(m_pairs.end());
  // The key is the node's own text, since the caller's name may not outlive the call.
  m_index.emplace(pair->name.c_str(), pair);
}

void CNamedAttributes::RemoveValue(const char* name)
{
  if (name == nullptr)
    return;
  const auto found = m_index.find(name);
  if (found == m_index.end())
    return;
  const CPairs::iterator pair = found->second;
  // The key points into the pair's name, so it must go while that text still exists.
  m_index.erase(found);
  m_pairs.erase(pair);
}

void CNamedAttributes::Clear()
{
  m_index.clear();
  m_pairs.clear();
}

int CNamedAttributes::GetCount() const
{
  return static_cast<int>(m_pairs.size());
}

void CNamedAttributes::Swap(CNamedAttributes& other) noexcept
{
  // Swapping lists moves no node, so each index still fits its list once both members are swapped.
  m_pairs.swap(other.m_pairs);
  m_index.swap(other.m_index);
}
} // namespace Korva::Containers

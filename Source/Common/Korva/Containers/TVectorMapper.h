#pragma once

#include "Korva/Containers/IConstVector.h"
#include "Korva/Containers/IVector.h"
#include "Korva/Core/Buffers/Array.h"

namespace Korva::Containers {

// One element picked from another vector.
template <class Source>
struct TVectorMapperEntry
{
  Source* vector = nullptr;
  int index = 0;
};

namespace Detail {

// The entries shared by both mappers. The owner sizes the table (existing
// entries kept, new ones empty, the capacity never shrinks) and writes the
// entries directly. Sources are not owned.
template <class Source>
class TVectorMapperEntries
{
public:
  using Entry = TVectorMapperEntry<Source>;

  void SetEntriesCount(int count) { m_entries.SetSize(count); }
  int GetEntriesCount() const { return m_entries.GetSize(); }
  Entry& GetEntry(int index) { return m_entries[index]; }
  const Entry& GetEntry(int index) const { return m_entries[index]; }
  void SetEntry(int index, Source* vector, int elementIndex) { m_entries[index] = Entry{vector, elementIndex}; }

protected:
  Core::Array<Entry> m_entries;
};

} // namespace Detail

// A read-only vector whose element i is element entry[i].index of
// entry[i].vector; an empty entry reads as null.
template <class I, class Source = IConstVector<I>>
class TConstVectorMapper : public virtual IConstVector<I>, public Detail::TVectorMapperEntries<const Source>
{
public:
  ~TConstVectorMapper() override = default;

  int GetCount() const override { return this->m_entries.GetSize(); }
  const I* GetAt(int index) const override
  {
    const auto& entry = this->m_entries[index];
    return entry.vector != nullptr ? entry.vector->GetAt(entry.index) : nullptr;
  }
};

// The writable form, over writable source vectors.
template <class I, class Source = IVector<I>>
class TVectorMapper : public virtual IVector<I>, public Detail::TVectorMapperEntries<Source>
{
public:
  ~TVectorMapper() override = default;

  int GetCount() const override { return this->m_entries.GetSize(); }
  const I* GetAt(int index) const override
  {
    const auto& entry = this->m_entries[index];
    return entry.vector != nullptr ? static_cast<const Source*>(entry.vector)->GetAt(entry.index) : nullptr;
  }
  I* GetAt(int index) override
  {
    const auto& entry = this->m_entries[index];
    return entry.vector != nullptr ? entry.vector->GetAt(entry.index) : nullptr;
  }
};

} // namespace Korva::Containers

/*
 * Keeps typed byte entries in a list guarded by one mutex, with a count that rises on each change.
 * A type has to be added before data can be stored for it, and clearing drops types and data
 * together. Readers receive shared, constant byte blocks, which stay valid after the entry is
 * replaced or cleared.
 */
#include "Platform/AppKit/CPasteboard.h"

#include "Platform/Lifetime/KeptUntilUnload.h"

#include <algorithm>

namespace Korva::Platform {
CPasteboard* CPasteboard::GetGeneral()
{
  // Freed after the static objects, which may still hold it.
  static CPasteboard* const general = [] {
    auto* made = new CPasteboard();
    KeepUntilUnload(made, [](void* kept) { delete static_cast<CPasteboard*>(kept); });
    return made;
  }();
  return general;
}

CPasteboard* CPasteboard::Create()
{
  return new CPasteboard();
}

void CPasteboard::Release()
{
  // The general pasteboard is spared even at its last reference, because its deletion belongs to
  // the function registered in GetGeneral.
  if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1 && this != GetGeneral())
    delete this;
}

int CPasteboard::ClearContents()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_entries.clear();
  return ++m_changeCount;
}

void CPasteboard::AddType(const std::string& type)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!FindEntry(type))
  {
    // The type is on offer from now on with null data, so HasType is true while GetData still
    // gives null.
    m_entries.emplace_back(type, nullptr);
    ++m_changeCount;
  }
}

bool CPasteboard::SetData(const std::string& type, const void* data, size_t size)
{
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  // Copied before the lock is taken, so other threads don't wait for it. Null data yields an empty
  // block, whatever the size says.
  auto copy = std::make_shared<const std::vector<unsigned char>>(bytes, bytes + (bytes ? size : 0));
  std::lock_guard<std::mutex> lock(m_mutex);
  CEntry* entry = FindEntry(type);
  if (!entry)
    return false;
  entry->second = std::move(copy);
  ++m_changeCount;
  return true;
}

bool CPasteboard::HasType(const std::string& type) const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return FindEntry(type) != nullptr;
}

CPasteboard::CData CPasteboard::GetData(const std::string& type) const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  const CEntry* entry = FindEntry(type);
  return entry ? entry->second : nullptr;
}

std::vector<std::string> CPasteboard::GetTypes() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> types;
  types.reserve(m_entries.size());
  for (const CEntry& entry : m_entries)
    types.push_back(entry.first);
  return types;
}

int CPasteboard::GetChangeCount() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_changeCount;
}

// The caller must hold m_mutex and keep holding it while using the result: adding or clearing
// entries invalidates the pointer.
CPasteboard::CEntry* CPasteboard::FindEntry(const std::string& type)
{
  auto found =
      std::find_if(m_entries.begin(), m_entries.end(), [&](const CEntry& entry) { return entry.first == type; });
  return found == m_entries.end() ? nullptr : &*found;
}

const CPasteboard::CEntry* CPasteboard::FindEntry(const std::string& type) const
{
  // The cast is sound because the other overload only searches and changes nothing.
  return const_cast<CPasteboard*>(this)->FindEntry(type);
}
} // namespace Korva::Platform

#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Korva::Platform {
// A pasteboard of our own in place of the desktop's: typed byte entries in the
// order their types were added, and a change count. The general pasteboard is
// one store for the whole process; drags make their own. Reference counted;
// safe to use from several threads.
class CPasteboard
{
public:
  using CData = std::shared_ptr<const std::vector<unsigned char>>;

  // The process-wide pasteboard of copy and paste; never destroyed.
  static CPasteboard* GetGeneral();
  // A new private pasteboard with one reference held by the caller.
  static CPasteboard* Create();

  void Retain() { m_references.fetch_add(1, std::memory_order_relaxed); }
  void Release();

  // Removes every entry; returns the new change count.
  int ClearContents();
  // Adds type to the types on offer when it is not there yet.
  void AddType(const std::string& type);
  // Stores the bytes for a type on offer; false for any other type.
  bool SetData(const std::string& type, const void* data, size_t size);
  bool HasType(const std::string& type) const;
  // The bytes stored for type, null when there are none.
  CData GetData(const std::string& type) const;
  // The types on offer, in the order they were added.
  std::vector<std::string> GetTypes() const;
  int GetChangeCount() const;

private:
  CPasteboard() = default;
  ~CPasteboard() = default;

  using CEntry = std::pair<std::string, CData>;
  CEntry* FindEntry(const std::string& type);
  const CEntry* FindEntry(const std::string& type) const;

  std::atomic<int> m_references{1};
  mutable std::mutex m_mutex;
  std::vector<CEntry> m_entries;
  int m_changeCount = 0;
};
} // namespace Korva::Platform

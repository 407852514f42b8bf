/*
 * Answers interface ids with pointers read from the holders when the parts were added, so a lookup
 * makes no call on a holder. AddInterface takes the holder over, refuses unusable or present ids
 * and passes the rest to the block. Both GetInterface overloads share Find, whose single index
 * also records the order of addition and so drives destruction.
 */
#include "Korva/Runtime/CDynamicObject.h"

#include "Korva/Core/Lifetime/IDestroy.h"

#include <cstring>

namespace Korva::Runtime {
namespace {
// The most parts any kind of model object has.
constexpr int kInlineParts = 10;
constexpr std::size_t kCacheLine = 64;

// Packs the first bytes with the earliest lowest: "ab" gives 0x6261. Ids that agree in four bytes
// get equal prefixes, so a match is only a candidate. The unsigned cast keeps bytes above 127 from
// spreading sign bits over the others.
uint32_t Prefix(const char* id)
{
  uint32_t prefix = 0;
  for (int i = 0; i < 4 && id[i] != '\0'; ++i)
    prefix |= static_cast<uint32_t>(static_cast<unsigned char>(id[i])) << (8 * i);
  return prefix;
}
} // namespace

// The parts of one object, in one block.
class CDynamicObject::CParts
{
public:
  CParts() { m_order.reserve(kInlineParts); }
  CParts(const CParts&) = delete;
  CParts& operator=(const CParts&) = delete;
  ~CParts()
  {
    // Walks both kinds of part in one reverse order, which destroying the members one after
    // another would not give. The raw pointers in m_holders are freed nowhere else.
    for (auto index = m_order.rbegin(); index != m_order.rend(); ++index)
    {
      if (*index < kInlineParts)
        delete m_holders[*index];
      else
        m_others[static_cast<std::size_t>(*index - kInlineParts)].holder.reset();
    }
  }

  // Where a part is: its index among the inline parts, or among the others
  // offset by kInlineParts; -1 for none.
  int Find(const char* interfaceId) const
  {
    const uint32_t prefix = Prefix(interfaceId);
    for (int i = 0; i < m_inlineCount; ++i)
      if (m_prefixes[i] == prefix && std::strcmp(m_inline[i].id, interfaceId) == 0)
        return i;
    for (std::size_t i = 0; i < m_others.size(); ++i)
      if (m_others[i].id == interfaceId)
        return kInlineParts + static_cast<int>(i);
    return -1;
  }

  void Add(std::unique_ptr<Core::IVoid> owned, const char* interfaceId)
  {
    // The pointers are read before ownership moves on. A null holder still takes up its id:
    // lookups then return null and a second part under that id is refused.
    const void* constPointer = owned ? owned->GetConstPointer() : nullptr;
    void* pointer = owned ? owned->GetPointer() : nullptr;
    const std::size_t length = std::strlen(interfaceId);
    // With 8-byte pointers an inline id has at most 47 characters, 48 bytes less the terminator. A
    // longer one goes to the list even while inline slots are free.
    if (m_inlineCount < kInlineParts && length <= kInlineIdLength)
    {
      const int index = m_inlineCount++;
      m_prefixes[index] = Prefix(interfaceId);
      m_inline[index].pointer = pointer;
      m_inline[index].constPointer = constPointer;
      std::memcpy(m_inline[index].id, interfaceId, length + 1);
      m_holders[index] = owned.release();
      m_order.push_back(index);
      return;
    }
    m_others.push_back(COtherPart{std::move(owned), constPointer, pointer, interfaceId});
    // The first part of the list gets index 10 + 1 - 1 = 10, just past the inline indices 0 to 9.
    m_order.push_back(kInlineParts + static_cast<int>(m_others.size()) - 1);
  }

  const void* ConstPointer(int index) const
  {
    // Undoes the offset that Add applied: 12 means m_others[2]. The index must come from Find, as
    // -1 would read before the array.
    return index < kInlineParts ? m_inline[index].constPointer
                                : m_others[static_cast<std::size_t>(index - kInlineParts)].constPointer;
  }
  void* Pointer(int index) const
  {
    return index < kInlineParts ? m_inline[index].pointer
                                : m_others[static_cast<std::size_t>(index - kInlineParts)].pointer;
  }

private:
  struct COtherPart
  {
    std::unique_ptr<Core::IVoid> holder;
    const void* constPointer;
    void* pointer;
    std::string id;
  };
  // An inline part: its id beside the pointers a lookup returns, in one
  // cache line.
  struct alignas(kCacheLine) CInlinePart
  {
    static constexpr std::size_t kIdSize = kCacheLine - 2 * sizeof(void*);
    char id[kIdSize]; // NUL-terminated
    void* pointer;
    const void* constPointer;
  };
  // Ids in braces take 38 characters.
  static constexpr std::size_t kInlineIdLength = CInlinePart::kIdSize - 1;

  // Together in the block's first line.
  uint32_t m_prefixes[kInlineParts] = {};
  int m_inlineCount = 0;
  CInlinePart m_inline[kInlineParts];
  Core::IVoid* m_holders[kInlineParts] = {}; // owned
  std::vector<COtherPart> m_others;
  // The order in which parts were added: index as Find gives it.
  std::vector<int> m_order;
};

CDynamicObject::CDynamicObject() = default;

// Defined here because the unique_ptr needs the complete CParts to delete it.
CDynamicObject::~CDynamicObject() = default;

void CDynamicObject::DeleteParts()
{
  // The pointer becomes null before the block is deleted, so a lookup made while the parts are
  // going finds none of them.
  m_parts.reset();
}

bool CDynamicObject::AddInterface(Core::IVoid* holder, const char* interfaceId)
{
  std::unique_ptr<Core::IVoid> owned(holder);
  if (interfaceId == nullptr || *interfaceId == '\0' || HasOwnFace(interfaceId))
    return false;
  // A new block holds no ids, so only an existing one is searched for a duplicate.
  if (!m_parts)
    m_parts = std::make_unique<CParts>();
  else if (m_parts->Find(interfaceId) >= 0)
    return false;
  m_parts->Add(std::move(owned), interfaceId);
  return true;
}

const void* CDynamicObject::GetInterface(const char* interfaceId) const
{
  if (interfaceId == nullptr || !m_parts)
    return nullptr;
  const int index = m_parts->Find(interfaceId);
  return index < 0 ? nullptr : m_parts->ConstPointer(index);
}

void* CDynamicObject::GetInterface(const char* interfaceId)
{
  if (interfaceId == nullptr || !m_parts)
    return nullptr;
  const int index = m_parts->Find(interfaceId);
  return index < 0 ? nullptr : m_parts->Pointer(index);
}
} // namespace Korva::Runtime

#include "Korva/Runtime/CDynamicObject.h"

#include "Korva/Core/IDestroy.h"

#include <cstring>

namespace Korva::Runtime {
// Every object gets most of its parts at once: one allocation for their
// order, not one per doubling.
CDynamicObject::CDynamicObject()
{
  m_order.reserve(kInlineParts);
}

CDynamicObject::~CDynamicObject()
{
  for (auto index = m_order.rbegin(); index != m_order.rend(); ++index)
  {
    if (*index < kInlineParts)
      delete m_holders[*index];
    else
      m_others[*index - kInlineParts].holder.reset();
  }
}

uint32_t CDynamicObject::Prefix(const char* id)
{
  uint32_t prefix = 0;
  for (int i = 0; i < 4 && id[i] != '\0'; ++i)
    prefix |= static_cast<uint32_t>(static_cast<unsigned char>(id[i])) << (8 * i);
  return prefix;
}

int CDynamicObject::Find(const char* interfaceId) const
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

bool CDynamicObject::AddInterface(Core::IVoid* holder, const char* interfaceId)
{
  std::unique_ptr<Core::IVoid> owned(holder);
  if (interfaceId == nullptr || *interfaceId == '\0' || Find(interfaceId) >= 0)
    return false;
  const void* constPointer = owned ? owned->GetConstPointer() : nullptr;
  void* pointer = owned ? owned->GetPointer() : nullptr;
  const std::size_t length = std::strlen(interfaceId);
  if (m_inlineCount < kInlineParts && length <= kInlineIdLength)
  {
    const int index = m_inlineCount++;
    m_prefixes[index] = Prefix(interfaceId);
    m_inline[index].pointer = pointer;
    m_inline[index].constPointer = constPointer;
    std::memcpy(m_inline[index].id, interfaceId, length + 1);
    m_holders[index] = owned.release();
    m_order.push_back(index);
    return true;
  }
  m_others.push_back(COtherPart{std::move(owned), constPointer, pointer, interfaceId});
  m_order.push_back(kInlineParts + static_cast<int>(m_others.size()) - 1);
  return true;
}

const void* CDynamicObject::GetInterface(const char* interfaceId) const
{
  if (interfaceId == nullptr)
    return nullptr;
  const int index = Find(interfaceId);
  if (index < 0)
    return nullptr;
  return index < kInlineParts ? m_inline[index].constPointer : m_others[index - kInlineParts].constPointer;
}

void* CDynamicObject::GetInterface(const char* interfaceId)
{
  if (interfaceId == nullptr)
    return nullptr;
  const int index = Find(interfaceId);
  if (index < 0)
    return nullptr;
  return index < kInlineParts ? m_inline[index].pointer : m_others[index - kInlineParts].pointer;
}
} // namespace Korva::Runtime

#include "Korva/Runtime/CDynamicObject.h"

#include "Korva/Core/IDestroy.h"

#include <string_view>

namespace Korva::Runtime {
CDynamicObject::CDynamicObject() = default;

CDynamicObject::~CDynamicObject() = default;

bool CDynamicObject::AddInterface(Core::IVoid* holder, const char* interfaceId)
{
  std::unique_ptr<Core::IVoid> owned(holder);
  if (interfaceId == nullptr || *interfaceId == '\0')
    return false;
  return m_interfaces.try_emplace(interfaceId, std::move(owned)).second;
}

const void* CDynamicObject::GetInterface(const char* interfaceId) const
{
  if (interfaceId == nullptr)
    return nullptr;
  const auto found = m_interfaces.find(std::string_view(interfaceId));
  return found != m_interfaces.end() && found->second ? found->second->GetConstPointer() : nullptr;
}

void* CDynamicObject::GetInterface(const char* interfaceId)
{
  if (interfaceId == nullptr)
    return nullptr;
  const auto found = m_interfaces.find(std::string_view(interfaceId));
  return found != m_interfaces.end() && found->second ? found->second->GetPointer() : nullptr;
}
} // namespace Korva::Runtime

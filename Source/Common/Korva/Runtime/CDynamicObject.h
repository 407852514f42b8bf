#pragma once

#include "Korva/Runtime/IDynamicObject.h"

#include <map>
#include <memory>
#include <string>

namespace Korva::Core {
class IVoid;
} // namespace Korva::Core

namespace Korva::Runtime {
// A dynamic object assembled from parts: each interface id maps to a holder
// (a TOwnership of the interface type, owned or borrowed) that the object
// owns. Ids match exactly, letter case included.
class CDynamicObject : public virtual IDynamicObject
{
public:
  CDynamicObject();
  CDynamicObject(const CDynamicObject&) = delete;
  CDynamicObject& operator=(const CDynamicObject&) = delete;
  ~CDynamicObject() override;

  // Takes the holder in every case: a null or empty id, or one already
  // present, deletes it at once and returns false (the first stays).
  bool AddInterface(Core::IVoid* holder, const char* interfaceId);

  const void* GetInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;

private:
  std::map<std::string, std::unique_ptr<Core::IVoid>, std::less<>> m_interfaces;
};
} // namespace Korva::Runtime

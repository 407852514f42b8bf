#pragma once

namespace Korva::Containers {
template <typename V>
class IConstValueIterator;
} // namespace Korva::Containers

namespace Korva::Runtime {
// Creates objects for named items (of a model, of metadata), seen through an
// interface asked for by id.
class INamedObjectsFactory
{
public:
  static const char* GetInterfaceId() { return "{DAAB4E88-C323-49DE-A272-A0BB8AD91134}"; }
  static const char* GetInterfaceName() { return "INamedObjectsFactory"; }

  // A new object for the named item, or null; the caller owns it and
  // deletes it through the interface or hands it to ReleaseObject. context
  // is passed through to the implementation (a thread invoker for proxies;
  // readers pass null).
  virtual void* CreateObject(const char* name, const char* interfaceId, void* context) = 0;
  // Deletes an object made by CreateObject; false for an interface id the
  // factory does not know.
  virtual bool ReleaseObject(void* object, const char* interfaceId) = 0;
  // A new iterator over the item names; the caller deletes it.
  virtual Containers::IConstValueIterator<const char*>* CreateNamesIterator() = 0;
  virtual ~INamedObjectsFactory() = default;
};

class IClonableNamedObjectsFactory : public virtual INamedObjectsFactory
{
public:
  // A new independent copy; the caller owns it.
  virtual IClonableNamedObjectsFactory* Clone() const = 0;
};
} // namespace Korva::Runtime

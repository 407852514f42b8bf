#pragma once

namespace Korva::Containers {
template <class I>
class IIterator;
template <class I>
class IConstIterator;
template <class V>
class IConstValueIterator;
} // namespace Korva::Containers

namespace Korva::Core {
template <typename A>
class TIArgEventProvider;
} // namespace Korva::Core

namespace Korva::Runtime {
class IDynamicObject;

// The address book of a model: names to dynamic objects, with events when an
// object is added or removed. Iterators walk the entries in the table's order
// (which nothing may rely on) and are deleted by the caller.
class IConstDynamicObjectsDictionary
{
public:
  // The argument of the added and removed events.
  struct Entry
  {
    const char* name;
    IDynamicObject* object;
  };

  // The object under name, or null for a null or unknown name.
  virtual IDynamicObject* GetObject(const char* name) const = 0;
  virtual Containers::IIterator<IDynamicObject>* CreateIterator() const = 0;
  virtual Containers::IConstIterator<IDynamicObject>* CreateConstIterator() const = 0;
  virtual Containers::IConstValueIterator<const char*>* CreateNamesIterator() const = 0;
  virtual Core::TIArgEventProvider<Entry&>& GetAddedEvent() = 0;
  virtual Core::TIArgEventProvider<Entry&>& GetRemovedEvent() = 0;
  virtual ~IConstDynamicObjectsDictionary() = default;
};

class IDynamicObjectsDictionary : public virtual IConstDynamicObjectsDictionary
{
public:
  // Removes every entry, telling the removed listeners of each.
  virtual void Clear() = 0;
  // False when the name is taken: the object passed in is then destroyed at
  // once when owned is true, and the existing entry stays.
  virtual bool AddObject(const char* name, IDynamicObject* object, bool owned) = 0;
  virtual void RemoveObject(const char* name) = 0;
};
} // namespace Korva::Runtime

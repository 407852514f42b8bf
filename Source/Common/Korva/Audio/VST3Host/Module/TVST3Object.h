#pragma once

#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

#include <atomic>

namespace Korva::Audio::VST3Host {
// The reference counting and interface query of an object the host hands to a
// plug-in (streams, event lists, parameter changes, handlers). It answers
// FUnknown and every interface listed; the count starts at 1 for the creator
// and the last release deletes the object, on whatever thread makes it.
template <class... Interfaces>
class TVST3Object : public Interfaces...
{
public:
  TVST3Object() = default;
  TVST3Object(const TVST3Object&) = delete;
  TVST3Object& operator=(const TVST3Object&) = delete;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
  {
    if (object == nullptr)
      return Steinberg::kInvalidArgument;
    *object = nullptr;
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
      *object = static_cast<Steinberg::FUnknown*>(static_cast<First*>(this));
    else
      (void)(FindInterface<Interfaces>(iid, object) || ...);
    if (*object == nullptr)
      return Steinberg::kNoInterface;
    addRef();
    return Steinberg::kResultOk;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return ++m_references; }
  Steinberg::uint32 PLUGIN_API release() override
  {
    const Steinberg::uint32 left = --m_references;
    if (left == 0)
      delete this;
    return left;
  }
  Steinberg::uint32 GetReferenceCount() const { return m_references.load(); }

protected:
  virtual ~TVST3Object() = default;

private:
  template <class First, class...>
  struct TFirst
  {
    using Type = First;
  };
  using First = typename TFirst<Interfaces...>::Type;

  template <class I>
  bool FindInterface(const Steinberg::TUID iid, void** object)
  {
    if (!Steinberg::FUnknownPrivate::iidEqual(iid, I::iid))
      return false;
    *object = static_cast<I*>(this);
    return true;
  }

  // Counted by every thread that holds the object, the plug-in's among them.
  std::atomic<Steinberg::uint32> m_references{1};
};

// Releases a plug-in's or our own object on scope exit; Adopt takes an
// already counted reference.
template <class I>
class TVST3Ptr
{
public:
  TVST3Ptr() = default;
  explicit TVST3Ptr(I* adopted) : m_object(adopted) {}
  TVST3Ptr(const TVST3Ptr& other) : m_object(other.m_object)
  {
    if (m_object != nullptr)
      m_object->addRef();
  }
  TVST3Ptr(TVST3Ptr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
  TVST3Ptr& operator=(TVST3Ptr other) noexcept
  {
    std::swap(m_object, other.m_object);
    return *this;
  }
  ~TVST3Ptr() { Reset(); }

  // Queries the interface on any object; empty when it is not offered.
  template <class From>
  static TVST3Ptr Query(From* from)
  {
    void* object = nullptr;
    if (from == nullptr || from->queryInterface(I::iid, &object) != Steinberg::kResultOk)
      return {};
    return TVST3Ptr(static_cast<I*>(object));
  }
  // Adds a reference to an object the caller does not give up.
  static TVST3Ptr Share(I* object)
  {
    if (object != nullptr)
      object->addRef();
    return TVST3Ptr(object);
  }

  void Reset()
  {
    if (m_object != nullptr)
      m_object->release();
    m_object = nullptr;
  }
  // Forgets the object without releasing it, for an object whose code may
  // already be gone.
  void Forget() { m_object = nullptr; }
  I* Get() const { return m_object; }
  I* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

private:
  I* m_object = nullptr;
};
} // namespace Korva::Audio::VST3Host

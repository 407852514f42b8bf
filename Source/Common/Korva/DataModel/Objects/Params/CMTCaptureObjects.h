#pragma once

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/DataModel/Capture/TCaptureObject.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

// The stored strings, curves, surfaces and custom properties that several
// threads share (the entries of shared metadata): thread-safe events, and
// every setter under the owner's lock (borrowed, may be null) for its whole
// duration, listeners included.
//
// Reading across threads: the stored text or object is replaced (and the old
// one deleted) by the next set, so a reference handed out by GetValue would
// die under its reader. With a lock, GetValue therefore hands each reading
// thread its own copy, made under the lock when the value changed since that
// thread's last read. The copy stays valid until the same thread reads this
// object again after a change, or the object goes. Without a lock the object
// is single-threaded and GetValue returns the stored value itself.
namespace Korva::DataModel::Objects {
namespace Detail {
// How a reading thread's copy of each value kind is made and seen.
template <class Value>
struct TPinnedCopy;

template <>
struct TPinnedCopy<const char*>
{
  using Copy = std::unique_ptr<char[]>;
  static Copy Make(const char* value) { return Copy(CoreUtilities::DuplicateString(value)); }
  static const char* View(const Copy& copy, const char*) { return copy.get(); }
};

template <class Object>
struct TPinnedCopy<const Object&>
{
  using Copy = std::unique_ptr<Object>;
  static Copy Make(const Object& value) { return Copy(value.Clone()); }
  // A value that cannot clone itself is handed out as it is stored.
  static const Object& View(const Copy& copy, const Object& live) { return copy != nullptr ? *copy : live; }
};
} // namespace Detail

template <class IConstXInfo, class CXInfo>
class TMTCaptureObject : public TCaptureObject<IConstXInfo, CXInfo, System::CMTEventProvider>
{
  using Base = TCaptureObject<IConstXInfo, CXInfo, System::CMTEventProvider>;
  using Pinned = Detail::TPinnedCopy<typename Base::Value>;

public:
  using Value = typename Base::Value;

  explicit TMTCaptureObject(Core::ILock* lock) : Base(lock) {}

  Value GetValue() const override
  {
    if (this->GetLock() == nullptr)
      return Base::GetValue();
    const Core::CScopedLock guard(this->GetLock());
    const Value live = Base::GetValue();
    CPin& pin = FindPin();
    if (!pin.valid || pin.version != m_version)
    {
      pin.copy = Pinned::Make(live);
      pin.version = m_version;
      pin.valid = true;
    }
    return Pinned::View(pin.copy, live);
  }

  void SetValueUnclamped(Value value) override
  {
    const Core::CScopedLock guard(this->GetLock());
    ++m_version;
    Base::SetValueUnclamped(value);
  }

protected:
  // Runs under the lock (SetValue holds it; the base's call of this virtual
  // is not checked).
  void DoSetValue(Value value) override KORVA_REQUIRES(this->GetLock())
  {
    ++m_version;
    Base::DoSetValue(value);
  }

private:
  struct CPin
  {
    std::thread::id thread;
    std::uint64_t version = 0;
    bool valid = false;
    typename Pinned::Copy copy;
  };

  // The calling thread's pin; one per thread that ever read the object.
  CPin& FindPin() const KORVA_REQUIRES(this->GetLock())
  {
    const std::thread::id self = std::this_thread::get_id();
    for (CPin& pin : m_pins)
      if (pin.thread == self)
        return pin;
    CPin& pin = m_pins.emplace_back();
    pin.thread = self;
    return pin;
  }

  // The owner's lock's. A version counts the sets, so a pin made before a
  // set is refreshed on the next read.
  std::uint64_t m_version KORVA_GUARDED_BY(this->GetLock()) = 0;
  mutable std::vector<CPin> m_pins KORVA_GUARDED_BY(this->GetLock());
};

// Starts without a text (GetValue null); texts compare by bytes, and the
// null it starts with counts as stored, so setting null is no change.
class CMTCaptureString : public TMTCaptureObject<IConstStringInfo, CStringInfo>
{
public:
  explicit CMTCaptureString(Core::ILock* lock = nullptr) : TMTCaptureObject(lock)
  {
    if (!HasValue())
      MarkStored(); // nobody listens yet
  }
};

// Starts as the identity f(x) = x; functions compare by identity.
class CMTCaptureCurve : public TMTCaptureObject<IConstCurveInfo, CCurveInfo>
{
public:
  explicit CMTCaptureCurve(Core::ILock* lock = nullptr);
};

// Starts as the info's default surface (a constant 0 for a fresh info).
class CMTCaptureSurface : public TMTCaptureObject<IConstSurfaceInfo, CSurfaceInfo>
{
public:
  explicit CMTCaptureSurface(Core::ILock* lock = nullptr) : TMTCaptureObject(lock) {}
};

// Starts as a clone of the info's default value (the empty value); values
// compare by their own IsEqual.
class CMTCaptureCustomProperty : public TMTCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo>
{
public:
  explicit CMTCaptureCustomProperty(Core::ILock* lock = nullptr) : TMTCaptureObject(lock) {}
};
} // namespace Korva::DataModel::Objects

#pragma once

#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/DataModel/Objects/Params/CMTCaptureObjects.h"
#include "Korva/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Korva/DataModel/Objects/Factories/CNamedObjectsFactoryAggregate.h"
#include "Korva/DataModel/Objects/Factories/CNamedObjectsMTProxyFactory.h"
#include "Korva/Runtime/CDynamicObjectsDictionary.h"
#include "Korva/System/Invokers/CMutexThreadInvoker.h"

#include <memory>

namespace Korva::DataModel::Objects {
// The metadata of an info: named values about an object that are not its
// value ("persistent", "locked", "display_name", ...). Entries are stored
// capture objects bound to one recursive lock, the metadata lock, so entries
// may be read and set from any thread and a listener may set other entries
// of the same metadata. Extra factories, when added, are asked first.
//
// Adding entries and factories takes no lock: the owner fills the metadata
// before other threads use it.
//
// CreateObject hands out a thread-safe proxy of the entry for the interface
// asked (a read-only entry has no writable face). The mutex invoker runs the
// proxy's source side at once on the calling thread; the entries themselves
// are thread-safe, and making and releasing proxies (which register with the
// entries' events) run under the metadata lock. Notifications go through the
// consumer invoker given, or run on the writing thread without one. The
// caller hands each proxy back with ReleaseObject (deleting it directly would
// unregister it outside the lock) before the metadata goes.
class CMTSharedMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
  CMTSharedMetadata();
  // Copies every entry (same kind, exposure, info and current value) under
  // the source's lock; the copy has its own lock.
  CMTSharedMetadata(const CMTSharedMetadata& other);
  CMTSharedMetadata& operator=(const CMTSharedMetadata&) = delete;
  ~CMTSharedMetadata() override;

  void* CreateObject(const char* name, const char* interfaceId, void* consumerInvoker) override;
  bool ReleaseObject(void* object, const char* interfaceId) override;
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override;
  IClonableNamedObjectsFactory* Clone() const override { return new CMTSharedMetadata(*this); }

  // Appends a clone of factory to the factories asked before the entries.
  void AddFactory(const Runtime::IClonableNamedObjectsFactory& factory);

  // Each adds an entry with a copy of info (entryMetadata, when given, is
  // taken as it is, owned), set to the info's default; null when the name is
  // taken (the existing entry stays).
  CMTCaptureParam* AddConstParam(const char* name, const IConstParamInfo& info,
                                 const Runtime::IClonableNamedObjectsFactory* entryMetadata = nullptr);
  CMTCaptureParam* AddParam(const char* name, const IConstParamInfo& info,
                            const Runtime::IClonableNamedObjectsFactory* entryMetadata = nullptr);
  CMTCaptureString* AddConstString(const char* name, const IConstStringInfo& info,
                                   const Runtime::IClonableNamedObjectsFactory* entryMetadata = nullptr);
  CMTCaptureString* AddString(const char* name, const IConstStringInfo& info,
                              const Runtime::IClonableNamedObjectsFactory* entryMetadata = nullptr);
  CMTCaptureCurve* AddConstCurve(const char* name, const IConstCurveInfo& info,
                                 const Runtime::IClonableNamedObjectsFactory* entryMetadata = nullptr);
  CMTCaptureCurve* AddCurve(const char* name, const IConstCurveInfo& info,
                            const Runtime::IClonableNamedObjectsFactory* entryMetadata = nullptr);
  CMTCaptureSurface* AddConstSurface(const char* name, const IConstSurfaceInfo& info,
                                     const Runtime::IClonableNamedObjectsFactory* entryMetadata = nullptr);
  CMTCaptureSurface* AddSurface(const char* name, const IConstSurfaceInfo& info,
                                const Runtime::IClonableNamedObjectsFactory* entryMetadata = nullptr);
  CMTCaptureCustomProperty*
  AddConstCustomProperty(const char* name, const IConstCustomPropertyInfo& info,
                         const Runtime::IClonableNamedObjectsFactory* entryMetadata = nullptr);
  CMTCaptureCustomProperty* AddCustomProperty(const char* name, const IConstCustomPropertyInfo& info,
                                              const Runtime::IClonableNamedObjectsFactory* entryMetadata = nullptr);
  // A named event without a value; the metadata lock is its provider's lock.
  Core::IEventProvider* AddEventProvider(const char* name);

  // The standard attributes.
  CMTCaptureParam* AddLockedParam();
  CMTCaptureParam* AddLockedParam(bool locked);
  CMTCaptureString* AddLockContext(const char* text);
  CMTCaptureParam* AddPersistentParam(bool persistent);
  CMTCaptureParam* AddPersistentWhenDefaultParam(bool persistent);
  CMTCaptureString* AddPersistenceContext(const char* text);
  CMTCaptureParam* AddReadOnlyParam();
  CMTCaptureParam* AddIsReferenceParam();
  CMTCaptureParam* AddMaxSlopeParam(double maxSlope);
  // "persistent" (false), "read_only", "is_reference" and "self_plugin".
  void AddPrivateObjectMetadata();

  Core::ILock& GetLock() { return m_invoker.GetLock(); }

  // Whether the named entry can change through what CreateObject hands out:
  // it has a writable face, or it is an event (a proxy may notify it). False
  // for a read-only entry and for a name that is no entry.
  bool IsChangeableEntry(const char* name) const;

private:
  template <class CStored, class IConstXInfo>
  CStored* AddEntry(const char* name, const IConstXInfo& info,
                    const Runtime::IClonableNamedObjectsFactory* entryMetadata, bool writable);
  void CopyEntry(const char* name, Runtime::IDynamicObject& source);

  // Every entry is built with the invoker's lock; declared first, destroyed
  // last.
  System::CMutexThreadInvoker m_invoker;
  Runtime::CDynamicObjectsDictionary m_entries{Runtime::CDynamicObjectsDictionary::ESize::kSmall};
  CNamedObjectsMTProxyFactory m_proxies{m_entries, m_invoker};
  std::unique_ptr<CNamedObjectsFactoryAggregate> m_factories;
};
} // namespace Korva::DataModel::Objects

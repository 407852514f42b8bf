/*
 * Keeps named entries as capture objects inside dynamic objects and hands them out as proxies. The
 * Add methods end in AddEntry or AddEventProvider, which build the entry on the metadata lock and
 * give it to m_entries. CreateObject asks the added factories for a name, then has m_proxies make
 * a proxy under that lock; ReleaseObject goes the same way back. Copying finds out the kind of
 * each stored entry by asking for its interfaces and rebuilds it through the same two methods.
 */
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"

#include "Korva/Containers/TConstValueIteratorMux.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Factories/StoredObjectExposure.h"

#include <cstring>
#include <type_traits>
#include <utility>
#include <string>
#include <vector>

namespace Korva::DataModel::Objects {
namespace {
// The two faces of a stored kind: the capture object interfaces over its
// value type and info interface.
template <class CStored>
struct TFaces
{
  using IInfo = std::remove_cvref_t<decltype(std::declval<const CStored&>().GetInfo())>;
  using IConst = TIConstCaptureObject<typename CStored::Value, IInfo>;
  using IWritable = TICaptureObject<typename CStored::Value, IInfo>;
};

template <class I>
const char* IdOf()
{
  return Runtime::TInterfaceTraits<I>::GetInterfaceId();
}

// A boolean parameter of the catalogue: 0..1, no unit, no mapper.
CParamInfo SwitchInfo(const char* name, const char* description, const char* items, double defaultValue)
{
  // Without items the converter stays null and CParamInfo makes its default one; a converter
  // passed here belongs to the info.
  IParamValueToText* converter = items != nullptr ? new CEnumToText(items, 0, /*realFallback=*/false) : nullptr;
  return CParamInfo(kBoolean, name, "", description, converter, 0.0, 1.0, defaultValue);
}

CStringInfo TextInfo(const char* name, const char* defaultText)
{
  return CStringInfo(name, "", defaultText);
}
} // namespace

CMTSharedMetadata::CMTSharedMetadata() = default;

CMTSharedMetadata::CMTSharedMetadata(const CMTSharedMetadata& other)
{
  auto& source = const_cast<CMTSharedMetadata&>(other);
  // Held to the end of the constructor. The entries' setters take this same lock, so the copied
  // values all belong to one moment, with no set falling between two entries.
  const Core::CScopedLock guard(source.GetLock());
  if (other.m_factories != nullptr)
    m_factories = std::make_unique<CNamedObjectsFactoryAggregate>(*other.m_factories);
  // The names are copied out first, so the lookups below do not depend on the iterator's current
  // pointer.
  std::vector<std::string> names;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> iterator(other.m_entries.CreateNamesIterator());
  for (iterator->Start(); !iterator->IsDone(); iterator->Next())
    names.emplace_back(iterator->GetCurrent());
  for (const std::string& name : names)
    if (Runtime::IDynamicObject* entry = other.m_entries.GetObject(name.c_str()); entry != nullptr)
      CopyEntry(name.c_str(), *entry);
}

// Members go in reverse order: the factories, then m_proxies, which refers to the entries and the
// invoker, then the entries, and last the invoker whose lock they use.
CMTSharedMetadata::~CMTSharedMetadata() = default;

void CMTSharedMetadata::CopyEntry(const char* name, Runtime::IDynamicObject& source)
{
  // The first face the entry answers decides its kind and exposure.
  auto copy = [&](auto* stored, auto faces, bool writable) -> bool {
    using CStored = std::remove_pointer_t<decltype(stored)>;
    using IWritable = typename decltype(faces)::IWritable;
    using IConst = typename decltype(faces)::IConst;
    // Info and value are read through the const face for a writable entry too; the writable face
    // is only tested for.
    auto* from = static_cast<IConst*>(source.GetInterface(IdOf<IConst>()));
    if (writable && source.GetInterface(IdOf<IWritable>()) == nullptr)
      return false;
    if (from == nullptr)
      return false;
    // AddEntry leaves the entry at the info's default, so the current value is set afterwards: a
    // switch with default 0 that now stands at 1 is first 0, then 1 in the copy.
    CStored* entry = AddEntry<CStored>(name, from->GetInfo(), nullptr, writable);
    if (entry != nullptr)
      entry->SetValue(from->GetValue());
    // True even when AddEntry refused the name: the kind was recognised, so no other kind is
    // tried.
    return true;
  };
  // The null pointer and the empty TFaces only carry types into the lambda. Writable is tried
  // first, because a writable entry has the const face as well and would otherwise become
  // read-only in the copy.
  for (const bool writable : {true, false})
    if (copy(static_cast<CMTCaptureParam*>(nullptr), TFaces<CMTCaptureParam>(), writable))
      return;
  for (const bool writable : {true, false})
    if (copy(static_cast<CMTCaptureString*>(nullptr), TFaces<CMTCaptureString>(), writable))
      return;
  for (const bool writable : {true, false})
    if (copy(static_cast<CMTCaptureCurve*>(nullptr), TFaces<CMTCaptureCurve>(), writable))
      return;
  for (const bool writable : {true, false})
    if (copy(static_cast<CMTCaptureSurface*>(nullptr), TFaces<CMTCaptureSurface>(), writable))
      return;
  for (const bool writable : {true, false})
    if (copy(static_cast<CMTCaptureCustomProperty*>(nullptr), TFaces<CMTCaptureCustomProperty>(), writable))
      return;
  // An event has neither info nor value, so the copy gets a new provider under the same name;
  // listeners registered with the source's event are not carried over.
  if (source.GetInterface(IdOf<Core::IEventProvider>()) != nullptr)
    (void)AddEventProvider(name);
}

// Asks the stored entry itself, without making a proxy. Only m_entries is searched, so a name
// known just to an added factory gives false. The entry of AddLockedParam(true) gives true, that
// of AddLockedParam() false.
bool CMTSharedMetadata::IsChangeableEntry(const char* name) const
{
  Runtime::IDynamicObject* entry = name != nullptr ? m_entries.GetObject(name) : nullptr;
  if (entry == nullptr)
    return false;
  return entry->GetInterface(IdOf<TFaces<CMTCaptureParam>::IWritable>()) != nullptr ||
         entry->GetInterface(IdOf<TFaces<CMTCaptureString>::IWritable>()) != nullptr ||
         entry->GetInterface(IdOf<TFaces<CMTCaptureCurve>::IWritable>()) != nullptr ||
         entry->GetInterface(IdOf<TFaces<CMTCaptureSurface>::IWritable>()) != nullptr ||
         entry->GetInterface(IdOf<TFaces<CMTCaptureCustomProperty>::IWritable>()) != nullptr ||
         entry->GetInterface(IdOf<Core::IEventProvider>()) != nullptr;
}

void* CMTSharedMetadata::CreateObject(const char* name, const char* interfaceId, void* consumerInvoker)
{
  if (name == nullptr || interfaceId == nullptr)
    return nullptr;
  // The factories are called without the metadata lock. One that answers for a name hides an entry
  // of the same name.
  if (m_factories != nullptr)
    if (void* object = m_factories->CreateObject(name, interfaceId, consumerInvoker); object != nullptr)
      return object;
  // A mutex invoker counts every thread as its own, so a proxy registers with
  // its entry directly; the lock serialises that with other threads' proxies.
  const Core::CScopedLock guard(GetLock());
  return m_proxies.CreateObject(name, interfaceId, consumerInvoker);
}

bool CMTSharedMetadata::ReleaseObject(void* object, const char* interfaceId)
{
  if (interfaceId == nullptr)
    return false;
  // Nothing here records who made an object, so the factories are asked first and what they refuse
  // goes to m_proxies. This relies on a factory returning false for an object it did not make.
  if (m_factories != nullptr && m_factories->ReleaseObject(object, interfaceId))
    return true;
  const Core::CScopedLock guard(GetLock());
  return m_proxies.ReleaseObject(object, interfaceId);
}

Containers::IConstValueIterator<const char*>* CMTSharedMetadata::CreateNamesIterator()
{
  Containers::IConstValueIterator<const char*>* own = m_entries.CreateNamesIterator();
  Containers::IConstValueIterator<const char*>* extra =
      m_factories != nullptr ? m_factories->CreateNamesIterator() : nullptr;
  if (extra == nullptr)
    return own;
  return new Containers::TConstValueIteratorMux<const char*>(own, extra);
}

void CMTSharedMetadata::AddFactory(const Runtime::IClonableNamedObjectsFactory& factory)
{
  if (m_factories == nullptr)
    m_factories = std::make_unique<CNamedObjectsFactoryAggregate>();
  m_factories->AddFactory(factory.Clone());
}

// The entry is complete, with info, metadata and value, before the dictionary gets it. The
// dictionary then owns it, and the pointer returned is only borrowed.
template <class CStored, class IConstXInfo>
CStored* CMTSharedMetadata::AddEntry(const char* name, const IConstXInfo& info,
                                     const Runtime::IClonableNamedObjectsFactory* entryMetadata, bool writable)
{
  auto* stored = new CStored(&GetLock());
  stored->GetWritableInfo().CopyFrom(info);
  // Comes after CopyFrom, so the metadata given here has the last word. The info owns it from now
  // on, so it goes with the entry when the name is taken, and the caller must not use it after a
  // null result.
  if (entryMetadata != nullptr)
    stored->GetWritableInfo().AttachMetadata(entryMetadata, /*owned=*/true);
  // The object was built before its info was filled, so its value has to be brought to the default
  // here. SetValue clamps a parameter into the info's range, which is why the info comes first.
  stored->SetValue(TStoredValue<IConstXInfo>::Default(stored->GetInfo()));
  using Faces = TFaces<CStored>;
  // A taken name deletes the new entry (owned) and keeps the old one.
  if (!m_entries.AddObject(name,
                           ExposeStoredObject<typename Faces::IConst, typename Faces::IWritable>(stored, writable),
                           /*owned=*/true))
    return nullptr;
  return stored;
}

// The const and the plain adder of a kind differ only in the writable flag. A new kind needs a
// line below, and also a probe in CopyEntry and a test in IsChangeableEntry, or its entries are
// neither copied nor reported as changeable.
#define KORVA_METADATA_ADDERS(Kind, CStored, IConstXInfo)                                                              \
  CStored* CMTSharedMetadata::AddConst##Kind(const char* name, const IConstXInfo& info,                                \
                                             const Runtime::IClonableNamedObjectsFactory* entryMetadata)               \
  {                                                                                                                    \
    return AddEntry<CStored>(name, info, entryMetadata, /*writable=*/false);                                           \
  }                                                                                                                    \
  CStored* CMTSharedMetadata::Add##Kind(const char* name, const IConstXInfo& info,                                     \
                                        const Runtime::IClonableNamedObjectsFactory* entryMetadata)                    \
  {                                                                                                                    \
    return AddEntry<CStored>(name, info, entryMetadata, /*writable=*/true);                                            \
  }
KORVA_METADATA_ADDERS(Param, CMTCaptureParam, IConstParamInfo)
KORVA_METADATA_ADDERS(String, CMTCaptureString, IConstStringInfo)
KORVA_METADATA_ADDERS(Curve, CMTCaptureCurve, IConstCurveInfo)
KORVA_METADATA_ADDERS(Surface, CMTCaptureSurface, IConstSurfaceInfo)
KORVA_METADATA_ADDERS(CustomProperty, CMTCaptureCustomProperty, IConstCustomPropertyInfo)
#undef KORVA_METADATA_ADDERS

Core::IEventProvider* CMTSharedMetadata::AddEventProvider(const char* name)
{
  auto* event = new Core::CEventProvider(&GetLock());
  auto* object = new Runtime::CDynamicObject();
  object->AddInterface(new Core::TOwnership<Core::IEventProvider>(event, Core::TOwnership<Core::IEventProvider>::Owned),
                       IdOf<Core::IEventProvider>());
  // With a taken name the dictionary deletes the object and the event it owns, so the event must
  // not be used after that.
  return m_entries.AddObject(name, object, /*owned=*/true) ? event : nullptr;
}

CMTCaptureParam* CMTSharedMetadata::AddLockedParam()
{
  // Read-only and on, while the overload taking a bool makes a writable entry. Both use the same
  // name, so the one added first stays and the other call returns null.
  return AddConstParam("locked", SwitchInfo("Locked", "Item is Locked when loading presets", "Off;On", 1.0));
}

CMTCaptureParam* CMTSharedMetadata::AddLockedParam(bool locked)
{
  return AddParam("locked",
                  SwitchInfo("Locked", "If true, item is Locked when loading presets", "Off;On", locked ? 1.0 : 0.0));
}

CMTCaptureString* CMTSharedMetadata::AddLockContext(const char* text)
{
  return AddString("lock_context", TextInfo("Lock Context", text));
}

CMTCaptureParam* CMTSharedMetadata::AddPersistentParam(bool persistent)
{
  return AddConstParam("persistent",
                       SwitchInfo("Persistent", "Object not saved if false", "No;Yes", persistent ? 1.0 : 0.0));
}

CMTCaptureParam* CMTSharedMetadata::AddPersistentWhenDefaultParam(bool persistent)
{
  return AddConstParam("persistent_when_default",
                       SwitchInfo("Persistent When Default", "Object not saved when default if false", "No;Yes",
                                  persistent ? 1.0 : 0.0));
}

CMTCaptureString* CMTSharedMetadata::AddPersistenceContext(const char* text)
{
  return AddConstString("persistence_context", TextInfo("Persistence Context", text));
}

CMTCaptureParam* CMTSharedMetadata::AddReadOnlyParam()
{
  return AddConstParam("read_only", SwitchInfo("Read Only", "Object not editable if true", "No;Yes", 1.0));
}

CMTCaptureParam* CMTSharedMetadata::AddIsReferenceParam()
{
  return AddConstParam(
      "is_reference", SwitchInfo("Is Reference Type", "Object can be cloned without much memory usage", "No;Yes", 1.0));
}

CMTCaptureParam* CMTSharedMetadata::AddMaxSlopeParam(double maxSlope)
{
  // The upper limit is also the default: a maxSlope of 4 gives the range 0 to 4 and the value 4.
  return AddConstParam("max_slope", CParamInfo(kReal, "Max Parameter Slope", "", "", nullptr, 0.0, maxSlope, maxSlope));
}

// The results are dropped, so a name that is already taken keeps its entry: after an earlier
// AddPersistentParam(true), "persistent" stays 1.
void CMTSharedMetadata::AddPrivateObjectMetadata()
{
  (void)AddPersistentParam(false);
  (void)AddReadOnlyParam();
  (void)AddIsReferenceParam();
  (void)AddConstParam("self_plugin", SwitchInfo("[Private]", "", nullptr, 1.0));
}
} // namespace Korva::DataModel::Objects

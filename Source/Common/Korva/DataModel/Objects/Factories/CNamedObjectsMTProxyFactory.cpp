/*
 * Turns a name and an interface id into a proxy for a model object, driven by one table that maps
 * an id to a pair of functions, one making the proxy and one deleting it. CreateObject finds the
 * row, then the object, then lets the row's maker ask the object for the interface and wrap it.
 * ReleaseObject uses the same table, so a proxy must come back with the id it was requested by.
 * The table is built once and only read afterwards, so factories share it without a lock.
 */
#include "Korva/DataModel/Objects/Factories/CNamedObjectsMTProxyFactory.h"

#include "Korva/DataModel/Proxies/CEventProviderMTProxy.h"
#include "Korva/DataModel/Proxies/CaptureObjectMTProxies.h"
#include "Korva/DataModel/Objects/Actions/CConstActionMTProxy.h"
#include "Korva/DataModel/Objects/Actions/NamedObjectProxies.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/Runtime/TInterfaceTraits.h"

#include <string>
#include <unordered_map>

namespace Korva::DataModel::Objects {
namespace {
using Runtime::IDynamicObject;
using System::IThreadInvoker;

// The ids of the proxies' own interfaces, one per capture object kind and
// access (the interface's id with the proxy operations added).
constexpr const char kICaptureParamProxy[] = "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}";
constexpr const char kIConstCaptureParamProxy[] = "{BAC12AE3-7DDA-424B-A108-5576161281A6}";
constexpr const char kICaptureStringProxy[] = "{F1B8BEA2-6A67-4A55-8861-D6F8FC80CB85}";
constexpr const char kIConstCaptureStringProxy[] = "{38FB6757-9CDB-44F1-AAF0-873477AE0819}";
constexpr const char kICaptureCurveProxy[] = "{7DA8231B-9D60-4743-AF67-5D5DF1D40180}";
constexpr const char kIConstCaptureCurveProxy[] = "{C4A61C8A-65F0-4933-8949-A12FDCE557FD}";
constexpr const char kICaptureSurfaceProxy[] = "{2492DF0E-0252-4F8E-9EBA-88F489CF775E}";
constexpr const char kIConstCaptureSurfaceProxy[] = "{91338A77-B291-40CF-8C1F-05E09722D0B5}";
constexpr const char kICaptureCustomPropertyProxy[] = "{2224A92F-9E26-465A-910E-FEF1186B5FF1}";
constexpr const char kIConstCaptureCustomPropertyProxy[] = "{EF6F657A-84DA-4B14-B207-16850C0956A4}";

using Maker = void* (*)(IDynamicObject& object, IThreadInvoker* notifyInvoker, IThreadInvoker& sourceInvoker);
using Releaser = void (*)(void* proxy);

// Both functions of a row must be instantiated with the same View, since the proxy travels between
// them as a plain void*.
struct SRow
{
  Maker make;
  Releaser release;
};

// The ids the objects are asked for that have no interface traits here.
constexpr const char kIEventProvider[] = "{BC06277B-720E-490E-A863-C52138618F0B}";
constexpr const char kIValueDeSerialize[] = "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}";
constexpr const char kIValueSerialize[] = "{953AB8FA-6848-432F-8E73-D4F694BF659F}";
constexpr const char kIValueSerializable[] = "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}";

template <class I>
I* Find(IDynamicObject& object, const char* interfaceId)
{
  return static_cast<I*>(object.GetInterface(interfaceId));
}

// Deletes a proxy through the interface it was handed out as.
template <class View>
void Release(void* proxy)
{
  delete static_cast<View*>(proxy);
}

// A proxy over the object's interface Source (asked for by Id), handed out
// as View.
template <class Source, const char* Id, class Proxy, class View>
void* Make(IDynamicObject& object, IThreadInvoker* notifyInvoker, IThreadInvoker& sourceInvoker)
{
  Source* source = Find<Source>(object, Id);
  if (source == nullptr)
    return nullptr;
  // Cast to View* before it becomes void*: with several or virtual bases a View may start at
  // another address than the Proxy, and Release casts straight back to View*.
  return static_cast<View*>(new Proxy(*source, notifyInvoker, sourceInvoker));
}

// The capture object proxies take the source invoker by pointer.
template <class Source, class Proxy, class View>
void* MakeCapture(IDynamicObject& object, IThreadInvoker* notifyInvoker, IThreadInvoker& sourceInvoker)
{
  // The object is asked by the source's own interface id, even when the proxy is handed out under
  // a proxy id, which serves here as a table key.
  Source* source = Find<Source>(object, Runtime::TInterfaceTraits<Source>::GetInterfaceId());
  if (source == nullptr)
    return nullptr;
  return static_cast<View*>(new Proxy(*source, notifyInvoker, &sourceInvoker));
}

// Fills four rows from two proxy classes: each class is handed out as the plain interface and as
// the view with the proxy operations. The writable rows need the object to answer I; one that
// answers IConst alone gives null for them but still works through the const rows.
template <class I, class IConst, class CXInfo>
void AddKind(std::unordered_map<std::string, SRow>& rows, const char* writableProxyId, const char* constProxyId)
{
  using CWritable = TCaptureObjectMTProxy<I, IConst, CXInfo>;
  using CConst = TConstCaptureObjectMTProxy<IConst, CXInfo>;
  using IWritableView = TICaptureObjectProxy<IConst, I>;
  using IConstView = TIConstCaptureObjectProxy<IConst>;
  rows[Runtime::TInterfaceTraits<I>::GetInterfaceId()] = {&MakeCapture<I, CWritable, I>, &Release<I>};
  rows[writableProxyId] = {&MakeCapture<I, CWritable, IWritableView>, &Release<IWritableView>};
  rows[Runtime::TInterfaceTraits<IConst>::GetInterfaceId()] = {&MakeCapture<IConst, CConst, IConst>, &Release<IConst>};
  rows[constProxyId] = {&MakeCapture<IConst, CConst, IConstView>, &Release<IConstView>};
}

template <class I, const char* Id, class Proxy>
void AddRow(std::unordered_map<std::string, SRow>& rows)
{
  rows[Id] = {&Make<I, Id, Proxy, I>, &Release<I>};
}

// Built once for the process, on first use (a function-local static).
const std::unordered_map<std::string, SRow>& GetRows()
{
  // The language runs this initialiser once even when two threads arrive together. Nothing is
  // added later, so the SRow pointers that FindRow returns stay valid.
  static const std::unordered_map<std::string, SRow> rows = [] {
    std::unordered_map<std::string, SRow> made;
    AddKind<ICaptureParam, IConstCaptureParam, CParamInfo>(made, kICaptureParamProxy, kIConstCaptureParamProxy);
    AddKind<ICaptureString, IConstCaptureString, CStringInfo>(made, kICaptureStringProxy, kIConstCaptureStringProxy);
    AddKind<ICaptureCurve, IConstCaptureCurve, CCurveInfo>(made, kICaptureCurveProxy, kIConstCaptureCurveProxy);
    AddKind<ICaptureSurface, IConstCaptureSurface, CSurfaceInfo>(made, kICaptureSurfaceProxy,
                                                                 kIConstCaptureSurfaceProxy);
    AddKind<ICaptureCustomProperty, IConstCaptureCustomProperty, CCustomPropertyInfo>(
        made, kICaptureCustomPropertyProxy, kIConstCaptureCustomPropertyProxy);
    AddRow<IConstAction, Ids::kIConstAction, CConstActionMTProxy>(made);
    AddRow<Core::IEventProvider, kIEventProvider, CEventProviderMTProxy>(made);
    AddRow<Serialization::IValueDeSerialize, kIValueDeSerialize, Detail::CValueDeSerializeProxy>(made);
    AddRow<Serialization::IValueSerialize, kIValueSerialize, Detail::CValueSerializeProxy>(made);
    AddRow<Serialization::IValueSerializable, kIValueSerializable, Detail::CValueSerializableProxy>(made);
    AddRow<IConstObjectInfo, Ids::kIConstObjectInfo, Detail::CConstObjectInfoProxy>(made);
    AddRow<Core::IValueChangedEventProvider, Ids::kIValueChangedEventProvider,
           Detail::CValueChangedEventProviderMTProxy>(made);
    AddRow<Core::IConstCapture, Ids::kIConstCapture, Detail::CConstCaptureMTProxy>(made);
    AddRow<Core::ICapture, Ids::kICapture, Detail::CCaptureMTProxy>(made);
    return made;
  }();
  return rows;
}

const SRow* FindRow(const char* interfaceId)
{
  // Must come before the look-up, which would build a std::string from the null pointer.
  if (interfaceId == nullptr)
    return nullptr;
  const auto& rows = GetRows();
  auto found = rows.find(interfaceId);
  return found == rows.end() ? nullptr : &found->second;
}
} // namespace

CNamedObjectsMTProxyFactory::CNamedObjectsMTProxyFactory(Runtime::IConstDynamicObjectsDictionary& objects,
                                                         System::IThreadInvoker& sourceInvoker)
    : m_objects(objects), m_sourceInvoker(sourceInvoker)
{
  (void)GetRows();
}

void* CNamedObjectsMTProxyFactory::CreateObject(const char* name, const char* interfaceId, void* context)
{
  const SRow* row = FindRow(interfaceId);
  if (row == nullptr)
    return nullptr;
  IDynamicObject* object = m_objects.GetObject(name);
  if (object == nullptr)
    return nullptr;
  // The context arrives as void*, so it must have been an IThreadInvoker* when it was passed; a
  // pointer to a derived class may hold a different address.
  return row->make(*object, static_cast<System::IThreadInvoker*>(context), m_sourceInvoker);
}

// True says that the id is known, not that something was deleted: a null object with a known id
// gives true.
bool CNamedObjectsMTProxyFactory::ReleaseObject(void* object, const char* interfaceId)
{
  const SRow* row = FindRow(interfaceId);
  if (row == nullptr)
    return false;
  if (object != nullptr)
    row->release(object);
  return true;
}

// Lists the dictionary's names unfiltered; a listed object may still lack the interface asked for,
// and CreateObject then gives null.
Containers::IConstValueIterator<const char*>* CNamedObjectsMTProxyFactory::CreateNamesIterator()
{
  return m_objects.CreateNamesIterator();
}

bool CNamedObjectsMTProxyFactory::IsSupported(const char* interfaceId)
{
  return FindRow(interfaceId) != nullptr;
}

} // namespace Korva::DataModel::Objects

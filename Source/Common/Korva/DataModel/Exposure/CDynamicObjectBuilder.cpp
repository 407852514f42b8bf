/*
 * Wraps model objects in dynamic objects, which give out their faces by interface id. Params,
 * strings, curves, surfaces and custom properties go through one templated class that is given the
 * serializer types; groups, collections, actions and events get a plain dynamic object filled face
 * by face through Add. Writable custom properties combine both ways. Throughout, the owned
 * argument decides whether the dynamic object deletes what it wraps, and it is passed on for one
 * face of the wrapped object while the faces added beside it are borrowed.
 */
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"

#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/DataModel/Exposure/CCustomPropertyDeSerializer.h"
#include "Korva/DataModel/Exposure/CCustomPropertyFileLoader.h"
#include "Korva/DataModel/Exposure/CCustomPropertyFileSaver.h"
#include "Korva/DataModel/Exposure/CObjectsGroupContentValueSerializer.h"
#include "Korva/DataModel/Exposure/TCaptureDynamicObject.h"
#include "Korva/DataModel/Exposure/TModelTypedValueSerializer.h"
#include "Korva/DataModel/Exposure/TModelValueSerializer.h"
#include "Korva/Runtime/TInterfaceTraits.h"

#include <type_traits>

namespace Korva::DataModel {
namespace {
using Runtime::CDynamicObject;
using Serialization::IValueDeSerialize;
using Serialization::IValueSerializable;
using Serialization::IValueSerialize;

// Names for the bool that Add takes, so that a call shows who deletes the part.
constexpr bool kOwned = true;
constexpr bool kBorrowed = false;

// Adds part under I's interface id (or the id given), owned or borrowed. The
// part is seen as I, so the holder deletes it through I's destructor.
template <class I, class T>
void Add(CDynamicObject& object, T* part, bool owned, const char* id = Runtime::TInterfaceTraits<I>::GetInterfaceId())
{
  using CHolder = Core::TOwnership<I>;
  auto* face = const_cast<I*>(static_cast<const I*>(part));
  // A part added under several ids may be owned by one holder at most, or it would be deleted more
  // than once.
  object.AddInterface(new CHolder(face, owned ? CHolder::Owned : CHolder::Borrowed), id);
}

// The value kinds answer their faces by themselves (TCaptureDynamicObject):
// a model holds thousands of them.
template <class IConstX>
CDynamicObject* CreateConstValueKind(const IConstX& value, bool owned)
{
  return new TCaptureDynamicObject<IConstX, TModelValueSerializer<IConstX>>(value, owned);
}

template <class IConstX, class IX>
CDynamicObject* CreateValueKind(IX& value, bool owned)
{
  // The caller spells out IConstX and lets IX follow from the argument. The writer works on the
  // read-only type, the reader on the writable one.
  return new TCaptureDynamicObject<IConstX, TModelValueSerializer<IConstX>, IX, TModelValueDeSerializer<IX>>(value,
                                                                                                            owned);
}

template <class IConstX>
CDynamicObject* CreateConstTypedKind(const IConstX& value, bool owned)
{
  return new TCaptureDynamicObject<IConstX, TModelTypedValueSerializer<IConstX>>(value, owned);
}

template <class IConstX, class IX>
CDynamicObject* CreateTypedKind(IX& value, bool owned)
{
  // Unlike in CreateValueKind, the reader too is instantiated with the read-only type; the
  // writable object reaches it through the constructor.
  return new TCaptureDynamicObject<IConstX, TModelTypedValueSerializer<IConstX>, IX,
                                   TModelTypedValueDeSerializer<IConstX>>(value, owned);
}

// The read-only set of an objects group: the info face is the group's own.
CDynamicObject* CreateConstGroupSet(const IConstObjectsGroup& group, bool owned, IValueSerialize* serializer)
{
  auto* object = new CDynamicObject();
  // This face alone follows owned. The two below are further faces of the same group, so they stay
  // borrowed.
  Add<IConstObjectsGroup>(*object, &group, owned);
  Add<Core::IValueChangedEventProvider>(*object, &group, kBorrowed, Ids::kIValueChangedEventProvider);
  Add<Core::IConstCapture>(*object, &group, kBorrowed, Ids::kIConstCapture);
  // The info is reached by reference through the group, so it is not this object's to delete.
  Add<IConstObjectInfo>(*object, &group.GetInfo(), kBorrowed);
  // The callers pass a freshly created serializer, and this holder takes it over.
  Add<IValueSerialize>(*object, serializer, kOwned);
  return object;
}

template <class I, class T>
CDynamicObject* CreateSingle(T& part, bool owned)
{
  auto* object = new CDynamicObject();
  Add<I>(*object, &part, owned);
  return object;
}
} // namespace

CDynamicObject* CDynamicObjectBuilder::CreateForConstParam(const IConstCaptureParam& param, bool owned) const
{
  return CreateConstValueKind(param, owned);
}

CDynamicObject* CDynamicObjectBuilder::CreateForParam(ICaptureParam& param, bool owned) const
{
  return CreateValueKind<IConstCaptureParam>(param, owned);
}

CDynamicObject* CDynamicObjectBuilder::CreateForConstString(const IConstCaptureString& string, bool owned) const
{
  return CreateConstValueKind(string, owned);
}

CDynamicObject* CDynamicObjectBuilder::CreateForString(ICaptureString& string, bool owned) const
{
  return CreateValueKind<IConstCaptureString>(string, owned);
}

CDynamicObject* CDynamicObjectBuilder::CreateForConstCurve(const IConstCaptureCurve& curve, bool owned) const
{
  return CreateConstTypedKind(curve, owned);
}

CDynamicObject* CDynamicObjectBuilder::CreateForCurve(ICaptureCurve& curve, bool owned) const
{
  return CreateTypedKind<IConstCaptureCurve>(curve, owned);
}

CDynamicObject* CDynamicObjectBuilder::CreateForConstSurface(const IConstCaptureSurface& surface, bool owned) const
{
  return CreateConstTypedKind(surface, owned);
}

CDynamicObject* CDynamicObjectBuilder::CreateForSurface(ICaptureSurface& surface, bool owned) const
{
  return CreateTypedKind<IConstCaptureSurface>(surface, owned);
}

CDynamicObject* CDynamicObjectBuilder::CreateForConstCustomProperty(const IConstCaptureCustomProperty& property,
                                                                    bool owned) const
{
  CDynamicObject* object = CreateConstTypedKind(property, owned);
  // The saver is created here and keeps a reference to the property, so it is owned even when the
  // property is borrowed.
  Add<IFileSaver>(*object, new CCustomPropertyFileSaver(property), kOwned);
  return object;
}

CDynamicObject* CDynamicObjectBuilder::CreateForCustomProperty(ICaptureCustomProperty& property, bool owned) const
{
  // Loader and reader each get an initializer of their own.
  auto* loader = new CCustomPropertyFileLoader(property, CreateInit(), m_context);
  // Both keep their initializer in a unique_ptr, so a shared one would be deleted twice.
  auto* deserializer = new CCustomPropertyDeSerializer(property, CreateInit(), m_context);
  // The type is spelled out because deduction from the argument would pick the writable interface.
  // The writable faces are added by hand below, since this reader also needs an initializer and
  // the thread context.
  CDynamicObject* object = CreateConstTypedKind<IConstCaptureCustomProperty>(property, owned);
  Add<ICaptureCustomProperty>(*object, &property, kBorrowed);
  Add<Core::ICapture>(*object, &property, kBorrowed, Ids::kICapture);
  Add<IFileLoader>(*object, loader, kOwned);
  // One reader answers under two ids: the first holder deletes it, the second just points to it.
  // Owning both would delete it twice.
  Add<IValueSerializable>(*object, deserializer, kOwned);
  Add<IValueDeSerialize>(*object, deserializer, kBorrowed);
  return object;
}

CDynamicObject* CDynamicObjectBuilder::CreateForAction(Objects::IConstAction& action, bool owned) const
{
  return CreateSingle<Objects::IConstAction>(action, owned);
}

CDynamicObject* CDynamicObjectBuilder::CreateForEvent(Core::IEventProvider& event, bool owned) const
{
  return CreateSingle<Core::IEventProvider>(event, owned);
}

CDynamicObject* CDynamicObjectBuilder::CreateForConstCollection(IConstCollection& collection, bool owned) const
{
  return CreateSingle<IConstCollection>(collection, owned);
}

CDynamicObject* CDynamicObjectBuilder::CreateForCollection(ICollection& collection, bool owned) const
{
  // The read-only face is borrowed whatever the caller asked for, because the writable face added
  // next carries the ownership. With owned true, the collection is thus deleted once, through
  // ICollection.
  CDynamicObject* object = CreateSingle<IConstCollection>(collection, kBorrowed);
  Add<ICollection>(*object, &collection, owned);
  return object;
}

CDynamicObject* CDynamicObjectBuilder::CreateForConstObjectsGroup(const IConstObjectsGroup& group, bool owned) const
{
  return CreateConstGroupSet(group, owned, new CObjectsGroupContentValueSerializer(group, m_policy));
}

CDynamicObject* CDynamicObjectBuilder::CreateForObjectsGroup(IObjectsGroup& group, bool owned) const
{
  // The writable set starts as the read-only one, which already settles who owns the group, so the
  // writable faces added below are borrowed.
  CDynamicObject* object =
      CreateConstGroupSet(group, owned, new CObjectsGroupContentValueSerializer(group, m_policy));
  // Reader and writer get the same policy, as both deal with the content of one group.
  auto* deserializer = new CObjectsGroupContentValueDeSerializer(group, m_policy);
  Add<IObjectsGroup>(*object, &group, kBorrowed);
  Add<Core::ICapture>(*object, &group, kBorrowed, Ids::kICapture);
  Add<IValueSerializable>(*object, deserializer, kOwned);
  Add<IValueDeSerialize>(*object, deserializer, kBorrowed);
  return object;
}

Objects::ICustomPropertyInit* CDynamicObjectBuilder::CreateInit() const
{
  // Without a factory the result is null, which the loader and the reader accept as no
  // initializer. Otherwise each call hands a new object to the caller, who must take it over.
  return m_initFactory != nullptr ? m_initFactory->CreateInit() : nullptr;
}
} // namespace Korva::DataModel

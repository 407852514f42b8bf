#include "Korva/AppEngine/AngelScript/CASPropertyProxies.h"

#include "Korva/AngelScriptEngine/DataStreams/CASDictionaryReadDataStream.h"
#include "Korva/AngelScriptEngine/DataStreams/CASDictionaryWriteDataStream.h"
#include "Korva/AppEngine/AngelScript/CASValueProxies.h"
#include "Korva/AppEngine/AngelScript/ProxyKinds.h"
#include "Korva/GUI/GenericPropertyValueWrapper.h"
#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/Serialization/Streams/CReadDataStreamAttribute.h"
#include "Korva/Serialization/Streams/CWriteDataStreamAttribute.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"

#include <angelscript/scriptdictionary.h>

namespace Korva::AppEngineAngelScript {

using namespace AngelScript;

namespace {
template <class I>
I* InterfaceOf(Runtime::IDynamicObject* object)
{
  return object != nullptr ? static_cast<I*>(object->GetInterface(Runtime::TInterfaceTraits<I>::GetInterfaceId()))
                           : nullptr;
}
template <class I>
const I* InterfaceOf(const Runtime::IDynamicObject* object)
{
  return object != nullptr
             ? static_cast<const I*>(object->GetInterface(Runtime::TInterfaceTraits<I>::GetInterfaceId()))
             : nullptr;
}
} // namespace

bool SaveObjectValueTo(const Runtime::IDynamicObject* object, CScriptDictionary& dictionary)
{
  const auto* serializer = InterfaceOf<Serialization::IValueSerialize>(object);
  asIScriptContext* context = asGetActiveContext();
  if (serializer == nullptr || context == nullptr)
    return false;
  AngelScriptEngine::CASDictionaryWriteDataStream stream(context->GetEngine(), &dictionary);
  Serialization::CWriteDataStreamAttribute holder(stream, "");
  return serializer->SerializeValue(holder);
}

bool LoadObjectValueFrom(Runtime::IDynamicObject* object, const CScriptDictionary& dictionary)
{
  auto* deserializer = InterfaceOf<Serialization::IValueDeSerialize>(object);
  asIScriptContext* context = asGetActiveContext();
  if (deserializer == nullptr || context == nullptr)
    return false;
  // The read stream only reads the dictionary.
  AngelScriptEngine::CASDictionaryReadDataStream stream(context->GetEngine(), const_cast<CScriptDictionary*>(&dictionary));
  const Serialization::CReadDataStreamAttribute holder(stream, "");
  return deserializer->DeSerializeValue(holder);
}

// Surfaces --------------------------------------------------------------------

CASConstCaptureSurfaceProxy::CASConstCaptureSurfaceProxy(CASProxyPool& pool,
                                                         const DataModel::IConstCaptureSurface* surface)
    : CASProxyBase(pool), m_constSurface(surface)
{
  SetKind(kConstSurfaceKind);
}

const DataModel::IConstCaptureSurface* CASConstCaptureSurfaceProxy::Alive() const
{
  if (m_constSurface == nullptr)
    RaiseDeadObjectAccess();
  return m_constSurface;
}

double CASConstCaptureSurfaceProxy::Call(double x, double y) const
{
  const DataModel::IConstCaptureSurface* surface = Alive();
  return surface != nullptr ? surface->GetValue().Evaluate(x, y) : 0.0;
}

CASCaptureSurfaceProxy::CASCaptureSurfaceProxy(CASProxyPool& pool, DataModel::ICaptureSurface* surface)
    : CASConstCaptureSurfaceProxy(pool, surface), m_surface(surface)
{
  SetKind(kSurfaceKind);
}

void CASCaptureSurfaceProxy::Disconnect()
{
  CASConstCaptureSurfaceProxy::Disconnect();
  m_surface = nullptr;
}

CASCaptureSurfaceProxy* CASCaptureSurfaceProxy::Assign(const CASConstCaptureSurfaceProxy& other)
{
  const DataModel::IConstCaptureSurface* source = other.Alive();
  if (m_surface == nullptr)
    RaiseDeadObjectAccess();
  else if (source != nullptr)
    m_surface->SetValue(source->GetValue());
  return this;
}

// Custom properties -----------------------------------------------------------

CASConstCaptureCustomPropertyProxy::CASConstCaptureCustomPropertyProxy(CASProxyPool& pool,
                                                                       Runtime::IDynamicObject* object)
    : CASProxyBase(pool), m_constObject(object)
{
  SetKind(kConstPropertyKind);
}

const DataModel::IConstCaptureCustomProperty* CASConstCaptureCustomPropertyProxy::Alive() const
{
  const auto* property = InterfaceOf<DataModel::IConstCaptureCustomProperty>(m_constObject);
  if (property == nullptr)
    RaiseDeadObjectAccess();
  return property;
}

bool CASConstCaptureCustomPropertyProxy::SaveTo(CScriptDictionary& dictionary) const
{
  if (m_constObject == nullptr)
  {
    RaiseDeadObjectAccess();
    return false;
  }
  return SaveObjectValueTo(m_constObject, dictionary);
}

CASCaptureCustomPropertyProxy::CASCaptureCustomPropertyProxy(CASProxyPool& pool, Runtime::IDynamicObject* object)
    : CASConstCaptureCustomPropertyProxy(pool, object), m_object(object)
{
  SetKind(kPropertyKind);
}

void CASCaptureCustomPropertyProxy::Disconnect()
{
  CASConstCaptureCustomPropertyProxy::Disconnect();
  m_object = nullptr;
}

bool CASCaptureCustomPropertyProxy::LoadFrom(const CScriptDictionary& dictionary)
{
  if (m_object == nullptr)
  {
    RaiseDeadObjectAccess();
    return false;
  }
  return LoadObjectValueFrom(m_object, dictionary);
}

CASCaptureCustomPropertyProxy* CASCaptureCustomPropertyProxy::Assign(const CASConstCaptureCustomPropertyProxy& other)
{
  const DataModel::IConstCaptureCustomProperty* source = other.Alive();
  auto* target = InterfaceOf<DataModel::ICaptureCustomProperty>(m_object);
  if (target == nullptr)
    RaiseDeadObjectAccess();
  else if (source != nullptr)
    target->SetValue(source->GetValue());
  return this;
}

CASCaptureCustomPropertyProxy* CASCaptureCustomPropertyProxy::AssignCurve(const CASConstCaptureCurveProxy& curve)
{
  const DataModel::IConstCaptureCurve* source = curve.Alive();
  auto* target = InterfaceOf<DataModel::ICaptureCustomProperty>(m_object);
  if (target == nullptr)
    RaiseDeadObjectAccess();
  else if (source != nullptr)
  {
    // The model keeps its own copy of the value, sharing the new function.
    DataModel::Objects::GenericPropertyValueWrapper<Math::IFunction> value;
    value.SetFunction(source->GetValue().Clone());
    target->SetValue(value);
  }
  return this;
}

} // namespace Korva::AppEngineAngelScript

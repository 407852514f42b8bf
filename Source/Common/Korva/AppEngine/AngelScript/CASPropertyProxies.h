#pragma once

#include "Korva/AppEngine/AngelScript/CASProxyPool.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

namespace AngelScript {
class CScriptDictionary;
} // namespace AngelScript

namespace Korva::Runtime {
class IDynamicObject;
} // namespace Korva::Runtime

namespace Korva::AppEngineAngelScript {
class CASConstCaptureCurveProxy;

// Saving a model object's value into a script dictionary and reading it
// back, under the dictionary's empty key (custom properties, groups). False
// without the object's value (de)serializer or outside a running script.
bool SaveObjectValueTo(const Runtime::IDynamicObject* object, AngelScript::CScriptDictionary& dictionary);
bool LoadObjectValueFrom(Runtime::IDynamicObject* object, const AngelScript::CScriptDictionary& dictionary);

// "Kv::ConstSurface" and "Kv::Surface": as curves, over functions of two
// variables.
class CASConstCaptureSurfaceProxy : public CASProxyBase
{
public:
  CASConstCaptureSurfaceProxy(CASProxyPool& pool, const DataModel::IConstCaptureSurface* surface);
  void Disconnect() override { m_constSurface = nullptr; }

  double Call(double x, double y) const;
  const DataModel::IConstCaptureSurface* Alive() const;

protected:
  const DataModel::IConstCaptureSurface* m_constSurface;
};

class CASCaptureSurfaceProxy : public CASConstCaptureSurfaceProxy
{
public:
  CASCaptureSurfaceProxy(CASProxyPool& pool, DataModel::ICaptureSurface* surface);
  void Disconnect() override;

  CASCaptureSurfaceProxy* Assign(const CASConstCaptureSurfaceProxy& other);

private:
  DataModel::ICaptureSurface* m_surface;
};

// "Kv::ConstProperty" and "Kv::Property": custom property values, whose
// interfaces are asked of the model object at each call.
class CASConstCaptureCustomPropertyProxy : public CASProxyBase
{
public:
  CASConstCaptureCustomPropertyProxy(CASProxyPool& pool, Runtime::IDynamicObject* object);
  void Disconnect() override { m_constObject = nullptr; }

  bool SaveTo(AngelScript::CScriptDictionary& dictionary) const;
  const DataModel::IConstCaptureCustomProperty* Alive() const;

protected:
  Runtime::IDynamicObject* m_constObject;
};

class CASCaptureCustomPropertyProxy : public CASConstCaptureCustomPropertyProxy
{
public:
  CASCaptureCustomPropertyProxy(CASProxyPool& pool, Runtime::IDynamicObject* object);
  void Disconnect() override;

  bool LoadFrom(const AngelScript::CScriptDictionary& dictionary);
  CASCaptureCustomPropertyProxy* Assign(const CASConstCaptureCustomPropertyProxy& other);
  // The value becomes a function property value holding a copy of the
  // curve's current function.
  CASCaptureCustomPropertyProxy* AssignCurve(const CASConstCaptureCurveProxy& curve);

private:
  Runtime::IDynamicObject* m_object;
};

} // namespace Korva::AppEngineAngelScript

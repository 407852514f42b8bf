#pragma once

#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/ICollection.h"
#include "Korva/DataModel/IDataModelPersistencyPolicy.h"
#include "Korva/DataModel/IObjectsGroup.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/Runtime/CDynamicObject.h"

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::DataModel {
// Wraps model objects into the dynamic objects that dictionaries publish:
// each answers the fixed interface ids of its kind and carries the value
// writer (and, when writable, reader) that saves and restores it without the
// saver knowing its kind; custom properties also carry their file saver or
// loader.
//
// Ownership inside a built object: the main entry carries the caller's owned
// flag; the writers, readers, savers and loaders made here are owned by
// their entries; every other face of the same object (capture, value
// changed, info, the writable face) is borrowed, so nothing is deleted
// twice. An object the main entry does not own must outlive the dynamic
// object. The builder keeps nothing besides its settings.
class CDynamicObjectBuilder
{
public:
  // policy goes to the group writers and readers, initFactory gives the
  // initializers of custom property values, context (the model's thread) is
  // where delayed loads of custom properties complete. Each may be null; none
  // is owned.
  CDynamicObjectBuilder(const IDataModelPersistencyPolicy* policy = nullptr,
                        Objects::ICustomPropertyInitFactory* initFactory = nullptr,
                        System::IThreadInvoker* context = nullptr)
      : m_policy(policy), m_initFactory(initFactory), m_context(context)
  {}

  Runtime::CDynamicObject* CreateForConstParam(const IConstCaptureParam& param, bool owned) const;
  Runtime::CDynamicObject* CreateForParam(ICaptureParam& param, bool owned) const;
  Runtime::CDynamicObject* CreateForConstString(const IConstCaptureString& string, bool owned) const;
  Runtime::CDynamicObject* CreateForString(ICaptureString& string, bool owned) const;
  Runtime::CDynamicObject* CreateForConstCurve(const IConstCaptureCurve& curve, bool owned) const;
  Runtime::CDynamicObject* CreateForCurve(ICaptureCurve& curve, bool owned) const;
  Runtime::CDynamicObject* CreateForConstSurface(const IConstCaptureSurface& surface, bool owned) const;
  Runtime::CDynamicObject* CreateForSurface(ICaptureSurface& surface, bool owned) const;
  Runtime::CDynamicObject* CreateForConstCustomProperty(const IConstCaptureCustomProperty& property,
                                                        bool owned) const;
  Runtime::CDynamicObject* CreateForCustomProperty(ICaptureCustomProperty& property, bool owned) const;
  Runtime::CDynamicObject* CreateForAction(Objects::IConstAction& action, bool owned) const;
  Runtime::CDynamicObject* CreateForEvent(Core::IEventProvider& event, bool owned) const;
  Runtime::CDynamicObject* CreateForConstCollection(IConstCollection& collection, bool owned) const;
  Runtime::CDynamicObject* CreateForCollection(ICollection& collection, bool owned) const;
  Runtime::CDynamicObject* CreateForConstObjectsGroup(const IConstObjectsGroup& group, bool owned) const;
  Runtime::CDynamicObject* CreateForObjectsGroup(IObjectsGroup& group, bool owned) const;

  const IDataModelPersistencyPolicy* GetPersistencyPolicy() const { return m_policy; }
  Objects::ICustomPropertyInitFactory* GetCustomPropertyInitFactory() const { return m_initFactory; }
  System::IThreadInvoker* GetContext() const { return m_context; }

private:
  // A new initializer from the factory, or null.
  Objects::ICustomPropertyInit* CreateInit() const;

  const IDataModelPersistencyPolicy* m_policy;
  Objects::ICustomPropertyInitFactory* m_initFactory;
  System::IThreadInvoker* m_context;
};
} // namespace Korva::DataModel

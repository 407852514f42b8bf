#pragma once

#include "Korva/DataModel/Exposure/CCustomPropertyValueTarget.h"
#include "Korva/DataModel/Exposure/TModelTypedValueSerializer.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyDelayLoadHandler.h"

#include <memory>

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::DataModel {
// The value reader of a writable custom property, with delayed loading: a
// value read that finishes loading later (a plug-in instantiated on another
// thread) is watched, and the finished value is set on the model's thread
// (the invoker given) when it arrives. Each read replaces the watch of the
// previous one. Destroying the reader cancels the watch: a delivery already
// posted to the model's thread does nothing.
class CCustomPropertyDeSerializer : public TModelTypedValueDeSerializer<IConstCaptureCustomProperty>
{
public:
  // Takes initializer (may be null): it learns the property's info before
  // each read and prepares every value the read creates.
  CCustomPropertyDeSerializer(ICaptureCustomProperty& property, Objects::ICustomPropertyInit* initializer,
                              System::IThreadInvoker* context);

  Objects::CCustomPropertyDelayLoadHandler& GetDelayLoadHandler() { return m_delayLoad; }

protected:
  void ConnectInitializer() override;
  void AfterRead(Objects::IDynamicPropertyValue* value) override;

private:
  std::unique_ptr<Objects::ICustomPropertyInit> m_initializer;
  CCustomPropertyValueTarget m_target;
  // Declared last: destroyed first, so no delivery reaches a target gone.
  Objects::CCustomPropertyDelayLoadHandler m_delayLoad;
};
} // namespace Korva::DataModel

#pragma once

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Exposure/CCustomPropertyValueTarget.h"
#include "Korva/DataModel/Exposure/IFileLoader.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyDelayLoadHandler.h"

#include <memory>

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::DataModel {
// Loads a custom property's value from a file through the loader that the
// property's metadata names after the file's extension, or through its
// "ANY_file_loader". A loaded value is first given to the initializer (when
// there is one), then set on the property; a value that finishes loading
// later is watched, and the finished value is set on the model's thread
// (the invoker given) when it arrives. Only the last load is watched.
//
// Used on the model's thread. Destroying the loader cancels the watch: a
// delivery already posted to the model's thread does nothing.
class CCustomPropertyFileLoader : public virtual IFileLoader
{
public:
  // Takes initializer (may be null); property is borrowed and must outlive
  // the loader.
  CCustomPropertyFileLoader(ICaptureCustomProperty& property, Objects::ICustomPropertyInit* initializer,
                            System::IThreadInvoker* context);

  // False without metadata, without an extension, without a loader for it,
  // or when the loader gives no value (the property then keeps its value).
  bool LoadFromFile(const char* path) override;

  Objects::CCustomPropertyDelayLoadHandler& GetDelayLoadHandler() { return m_delayLoad; }

private:
  ICaptureCustomProperty& m_property;
  std::unique_ptr<Objects::ICustomPropertyInit> m_initializer;
  CCustomPropertyValueTarget m_target;
  // Declared last: destroyed first, so no delivery reaches a target gone.
  Objects::CCustomPropertyDelayLoadHandler m_delayLoad;
};
} // namespace Korva::DataModel

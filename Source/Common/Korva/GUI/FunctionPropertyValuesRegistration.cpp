#include "Korva/GUI/GenericPropertyValueWrapper.h"
#include "Korva/Runtime/TObjectFactory.h"

// Saved data names the function-valued property values by class id; their
// factories are registered at start-up. No code calls into this file, so the
// build names its anchor for every program that links the layer.
extern "C" {
extern const bool korva_gui_property_values_registered;
const bool korva_gui_property_values_registered =
  Korva::Runtime::RegisterStaticObjectFactory<Korva::DataModel::Objects::CFunctionPropertyValue,
                                              Korva::DataModel::Objects::IDynamicPropertyValue>() &&
  Korva::Runtime::RegisterStaticObjectFactory<Korva::DataModel::Objects::CBinaryFunctionPropertyValue,
                                              Korva::DataModel::Objects::IDynamicPropertyValue>();
}

/*
 * Passes a custom property factory on to new state entries: a property entry gets an initializer
 * created for it, while a nested state gets the factory itself, to use for its own entries.
 */
#include "Korva/AppEngine/ModelState/ModelStateEntryInitializers.h"

#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"

namespace Korva::AppEngine {
void SetEntryInitializer(CModelState::CPropertyEntry& entry, DataModel::Objects::ICustomPropertyInit* initializer)
{
  if (entry.GetOnCreated() != initializer)
    entry.SetOnCreated(initializer);
}

void CPropNameValueInit::Execute(CModelState::CPropertyEntry& entry)
{
  if (m_factory != nullptr)
    SetEntryInitializer(entry, m_factory->CreateInit());
}

void CModelStateNameValueInit::Execute(CModelState::CStateEntry& entry)
{
  if (m_factory != nullptr)
    entry.GetValue().SetCustomPropertyInitFactory(m_factory);
}
} // namespace Korva::AppEngine

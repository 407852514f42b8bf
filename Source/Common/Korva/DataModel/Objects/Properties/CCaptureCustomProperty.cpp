/*
 * Stores a custom property's value: directly when there is no initialiser, otherwise as a clone
 * the initialiser has filled.
 */
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"

namespace Korva::DataModel::Objects {
void CCaptureCustomProperty::DoSetValue(const IDynamicPropertyValue& value)
{
  if (m_initFactory != nullptr && m_init == nullptr)
  {
    m_init.reset(m_initFactory->CreateInit());
    if (m_init != nullptr)
      m_init->SetInfo(GetInfo());
  }
  if (m_init == nullptr)
  {
    StoreIfChanged(value);
    return;
  }
  IDynamicPropertyValue* clone = value.Clone();
  m_init->Execute(clone);
  const IDynamicPropertyValue* stored = GetStored().GetPointer();
  // Compared after the initialiser has run and before StoreOwned, while stored still points at the
  // old value.
  const bool changed = clone != stored && (clone == nullptr || stored == nullptr || !stored->IsEqual(*clone));
  GetStored().StoreOwned(clone);
  if (changed)
    MarkStored();
}
} // namespace Korva::DataModel::Objects

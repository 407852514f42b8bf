/*
 * Leads from two identifiers in an action's attributes to the info of one hosted parameter. The
 * identifiers are bound once, but plug-in and index are read anew at each GetHostedInfo call.
 */
#include "Korva/AppEngine/HostingActions/Parameters/CHostedParamActionBase.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/HostingActions/HostingActionLookups.h"

namespace Korva::AppEngine::HostingActions {

CHostedParamActionBase::CHostedParamActionBase(const Containers::IConstNamedAttributes& attributes)
    : m_propertyId(AttributeText(attributes, "plugin_property_id")),
      m_indexId(AttributeText(attributes, "param_index_param_id"))
{}

bool CHostedParamActionBase::BindCellAndIndex(IAppModelConnect& model)
{
  // Both lookups run even if the first fails, so after a false result one pointer may still be
  // set.
  m_property = GetTypedObject<DataModel::IConstCaptureCustomProperty>(model, m_propertyId.c_str(), GetMessageLog(),
                                                                      ObjectKinds::kObject);
  m_index = GetTypedObject<DataModel::IConstCaptureParam>(model, m_indexId.c_str(), GetMessageLog(),
                                                          ObjectKinds::kObject);
  return m_property != nullptr && m_index != nullptr;
}

// Only drops the pointers; listeners that a derived class added through them have to be removed
// before this call.
void CHostedParamActionBase::ForgetCellAndIndex()
{
  m_property = nullptr;
  m_index = nullptr;
}

const DataModel::Objects::IConstParamInfo* CHostedParamActionBase::GetHostedInfo() const
{
  return m_index != nullptr ? HostedInfoAt(GetHostedParams(), GetIndex()) : nullptr;
}

} // namespace Korva::AppEngine::HostingActions

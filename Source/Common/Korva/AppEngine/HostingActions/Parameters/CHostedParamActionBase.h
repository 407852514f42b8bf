#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/HostingActions/Parameters/HostedParams.h"

#include <string>

namespace Korva::Containers {
class IConstNamedAttributes;
} // namespace Korva::Containers

namespace Korva::AppEngine::HostingActions {

// What the actions on one parameter of a cell's hosted plug-in share: the
// cell's property and the parameter holding the chosen index, bound by
// identifier, and the way from them to the hosted parameter.
class CHostedParamActionBase : public CBaseCustomAction
{
protected:
  explicit CHostedParamActionBase(const Containers::IConstNamedAttributes& attributes);

  // Binds the property and the index parameter; true when both were found.
  bool BindCellAndIndex(IAppModelConnect& model);
  void ForgetCellAndIndex();

  const CHostedParams* GetHostedParams() const { return HostedParamsOf(m_property); }
  // The chosen parameter's info, or null when the index is not valid.
  const DataModel::Objects::IConstParamInfo* GetHostedInfo() const;
  int GetIndex() const { return m_index != nullptr ? ParamIndexOf(*m_index) : -1; }

  const std::string m_propertyId;
  const std::string m_indexId;
  DataModel::IConstCaptureCustomProperty* m_property = nullptr;
  DataModel::IConstCaptureParam* m_index = nullptr;
  // Keeps Execute from running inside itself (writes it makes notify it).
  bool m_busy = false;
};

} // namespace Korva::AppEngine::HostingActions

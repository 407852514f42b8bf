#include "Korva/AppEngine/HostingActions/HostingActionTypes.h"

#include "Korva/AppEngine/HostingActions/CAssignPluginParametersAction.h"
#include "Korva/AppEngine/HostingActions/CLearnPluginParameterAction.h"

namespace Korva::AppEngine::HostingActions {
CNamedActionFactories MakeHostingActionFactories()
{
  CNamedActionFactories factories;
  factories.emplace_back("PluginHost::TogglePluginParamLearn", std::make_unique<CLearnPluginParameterActionFactory>());
  factories.emplace_back("PluginHost::TogglePluginParamsAssign",
                         std::make_unique<CAssignPluginParametersActionFactory>());
  return factories;
}
} // namespace Korva::AppEngine::HostingActions

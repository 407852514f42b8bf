/*
 * Builds the table that pairs each action name with a newly made factory and returns it by value,
 * so the factories belong to whoever holds the result. Only the two plug-in loading entries
 * receive the skin capture, the window factory and the change command; the other factories are
 * default constructed. The three pointers are handed on as they come, with no null check here.
 */
#include "Korva/AppEngine/HostingActions/HostingActionTypes.h"

#include "Korva/AppEngine/HostingActions/Parameters/CAssignPluginParametersAction.h"
#include "Korva/AppEngine/HostingActions/Parameters/CLearnPluginParameterAction.h"
#include "Korva/AppEngine/HostingActions/Parameters/CListPluginParametersAction.h"
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Korva/AppEngine/HostingActions/CLoadPluginPresetAction.h"
#include "Korva/AppEngine/HostingActions/Parameters/CPluginParameterValueToStringAction.h"
#include "Korva/AppEngine/HostingActions/Parameters/CPluginParameterWatchActions.h"
#include "Korva/AppEngine/HostingActions/CScanPluginsAction.h"

namespace Korva::AppEngine::HostingActions {
CNamedActionFactories MakeHostingActionFactories(Core::ICapture* skinCapture, IPluginEditorWindowFactory* windows,
                                                 Core::ICommand* changeCommand)
{
  CNamedActionFactories factories;
  // This name and the next one lead to the same kind of action, but each entry has a factory
  // object of its own. An argument added to one has to be added to the other, or the two names
  // start to behave differently.
  factories.emplace_back("load_plugin_action",
                         std::make_unique<CLoadAudioPluginActionFactory>(skinCapture, windows, changeCommand));
  factories.emplace_back("PluginHost::ShowPluginMenu",
                         std::make_unique<CLoadAudioPluginActionFactory>(skinCapture, windows, changeCommand));
  factories.emplace_back("PluginHost::LoadPluginPreset", std::make_unique<CLoadPluginPresetActionFactory>());
  // The registered name speaks of a position where the class speaks of a value; the string is what
  // the table is keyed by.
  factories.emplace_back("PluginHost::PluginParameterPositionToString",
                         std::make_unique<CPluginParameterValueToStringActionFactory>());
  factories.emplace_back("PluginHost::PluginParameterStringToPosition",
                         std::make_unique<CPluginParameterStringToValueActionFactory>());
  factories.emplace_back("PluginHost::GetPluginParameterPositionsCount",
                         std::make_unique<CPluginParameterGetPositionsCountActionFactory>());
  factories.emplace_back("PluginHost::PluginParameterDisplayChangedCallback",
                         std::make_unique<CPluginParameterDisplayChangedCallbackActionFactory>());
  factories.emplace_back("PluginHost::ListPluginParameters", std::make_unique<CListPluginParametersActionFactory>());
  factories.emplace_back("PluginHost::TogglePluginParamLearn", std::make_unique<CLearnPluginParameterActionFactory>());
  factories.emplace_back("PluginHost::TogglePluginParamsAssign",
                         std::make_unique<CAssignPluginParametersActionFactory>());
  factories.emplace_back("PluginHost::ScanPlugins", std::make_unique<CScanPluginsActionFactory>());
  return factories;
}
} // namespace Korva::AppEngine::HostingActions

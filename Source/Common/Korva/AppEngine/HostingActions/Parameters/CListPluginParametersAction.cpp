/*
 * Joins the names of a cell's hosted parameters into one skin string. Execute builds the whole
 * string anew each time. With sync, Reattach places one watch on each parameter's name and then
 * runs Execute; a name change goes through m_run, which defers the next Execute. A change of the
 * cell replaces all watches, as they belong to the former plug-in.
 */
#include "Korva/AppEngine/HostingActions/Parameters/CListPluginParametersAction.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/HostingActions/Parameters/HostedParams.h"
#include "Korva/AppEngine/HostingActions/HostingActionLookups.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/Objects/Params/MetadataReaders.h"

#include <algorithm>

namespace Korva::AppEngine::HostingActions {

CListPluginParametersAction::CListPluginParametersAction(std::string propertyId, std::string listId, bool sync)
    : m_propertyId(std::move(propertyId)), m_listId(std::move(listId)), m_sync(sync)
{}

bool CListPluginParametersAction::Connect(IAppModelConnect& model)
{
  Disconnect();
  m_property = GetTypedObject<DataModel::IConstCaptureCustomProperty>(model, m_propertyId.c_str(), GetMessageLog(),
                                                                      ObjectKinds::kObject);
  m_list = GetTypedObject<DataModel::ICaptureString>(model, m_listId.c_str(), GetMessageLog(), ObjectKinds::kObject);
  if (m_property != nullptr)
    m_property->GetValueChangedEvent().AddListener(m_onReattach);
  // Started before Reattach, whose watches may notify m_run as soon as they are attached.
  m_run.Start(model.GetThreadInvoker());
  // With sync this also writes the first list; without it nothing is written until Execute is
  // called.
  Reattach();
  return m_property != nullptr && m_list != nullptr;
}

void CListPluginParametersAction::Disconnect()
{
  if (m_property != nullptr)
    m_property->GetValueChangedEvent().RemoveListener(&m_onReattach);
  m_property = nullptr;
  m_list = nullptr;
  // The watches notify m_run through OnNameChanged, so they go before it is stopped.
  m_watches.clear();
  m_run.Stop();
}

void CListPluginParametersAction::Reattach()
{
  // The cell listener is added with or without sync; this test is what makes it idle without sync.
  if (!m_sync)
    return;
  m_watches.clear();
  const CHostedParams* params = HostedParamsOf(m_property);
  if (params == nullptr)
  {
    // Without a plug-in there is nothing to watch, but the string still has to lose the former
    // names: Execute writes an empty one.
    Execute();
    return;
  }
  for (int i = 0; i < params->GetCount(); ++i)
  {
    m_watches.push_back(std::make_unique<CHostedParamWatch>());
    m_watches.back()->Attach(m_property, i, "display_name", CHostedParamWatch::EItemKind::kValue, &m_onNameChanged);
  }
  Execute();
}

void CListPluginParametersAction::Execute()
{
  // Cleared before the names are read, so a change notified during the loop is not wiped together
  // with the ones this run covers.
  m_run.Clear();
  if (m_property == nullptr || m_list == nullptr)
    return;
  std::string list;
  if (const CHostedParams* params = HostedParamsOf(m_property))
    for (int i = 0; i < params->GetCount(); ++i)
    {
      const Audio::Plugin::IAudioProcessor::CParam* param = params->GetAt(i);
      // A null parameter adds an empty name instead of being left out, so the position in the list
      // stays equal to the parameter index.
      std::string name = param != nullptr ? DataModel::Objects::CDynamicDisplayName(param->GetObjectInfo()).Get() : "";
      // A separator inside a name would shift all later positions. The names "Cut;Off", none and
      // "Gain" give "Cut Off;;Gain".
      std::replace(name.begin(), name.end(), ';', ' ');
      list += name;
      // Separators stand only between names: three parameters give two, and a single one gives
      // none.
      if (i + 1 < params->GetCount())
        list += ';';
    }
  m_list->SetValue(list.c_str());
}

ICustomAction* CListPluginParametersActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  // Only the exact texts "true" and "1" turn sync on; "True" or "yes" leaves it off.
  const std::string sync = AttributeText(attributes, "sync");
  return new CListPluginParametersAction(AttributeText(attributes, "plugin_property_id"),
                                         AttributeText(attributes, "params_list_string_id"),
                                         sync == "true" || sync == "1");
}

} // namespace Korva::AppEngine::HostingActions

/*
 * Keeps the skin in step with a hosted parameter: one action writes its number of positions, the
 * other runs a chosen skin action when its display changes. Both put a watch on one named item of
 * the hosted parameter and can attach it anew when the cell or the index changes. A hosted notice
 * reaches Execute through the deferred run, while cell and index changes call it directly. Connect
 * therefore starts the deferred run before it attaches the watch.
 */
#include "Korva/AppEngine/HostingActions/Parameters/CPluginParameterWatchActions.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/HostingActions/HostingActionLookups.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/DataModel/Objects/Params/MetadataReaders.h"

#include <cstdlib>

namespace Korva::AppEngine::HostingActions {
namespace {

// "true" gives 1, "false" 0 and a whole decimal number itself: "12" gives 12, while "12x" and an
// empty text give -1. The empty test is needed because strtol leaves end on the terminator there,
// which would otherwise pass as 0.
double ReadDefaultCount(const Containers::IConstNamedAttributes& attributes)
{
  const std::string text = AttributeText(attributes, "default_positions_count");
  if (text == "true")
    return 1;
  if (text == "false")
    return 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && end != nullptr && *end == '\0' ? static_cast<double>(value) : -1.0;
}

} // namespace

CPluginParameterGetPositionsCountAction::CPluginParameterGetPositionsCountAction(
    const Containers::IConstNamedAttributes& attributes)
    : CHostedParamActionBase(attributes), m_countId(AttributeText(attributes, "positions_count_param_id")),
      m_defaultCount(ReadDefaultCount(attributes)),
      m_autoExecute(AttributeText(attributes, "auto_execute") == "true" ||
                    AttributeText(attributes, "auto_execute") == "1")
{}

bool CPluginParameterGetPositionsCountAction::Connect(IAppModelConnect& model)
{
  Disconnect();
  const bool cellAndIndex = BindCellAndIndex(model);
  m_count = GetTypedObject<DataModel::ICaptureParam>(model, m_countId.c_str(), GetMessageLog(), ObjectKinds::kObject);
  m_run.Start(model.GetThreadInvoker());
  // Without auto_execute nothing is watched or written here; the count is set only when Execute is
  // called.
  if (m_autoExecute)
  {
    if (m_property != nullptr)
      m_property->GetValueChangedEvent().AddListener(m_onReattach);
    if (m_index != nullptr)
      m_index->GetValueChangedEvent().AddListener(m_onReattach);
    Reattach();
  }
  return cellAndIndex && m_count != nullptr;
}

void CPluginParameterGetPositionsCountAction::Disconnect()
{
  if (m_property != nullptr)
    m_property->GetValueChangedEvent().RemoveListener(&m_onReattach);
  if (m_index != nullptr)
    m_index->GetValueChangedEvent().RemoveListener(&m_onReattach);
  ForgetCellAndIndex();
  m_count = nullptr;
  // The watch comes off before the run it notifies is stopped.
  m_watch.Detach();
  m_run.Stop();
}

void CPluginParameterGetPositionsCountAction::Reattach()
{
  if (!m_autoExecute)
    return;
  m_watch.Detach();
  if (m_property != nullptr)
    m_watch.Attach(m_property, GetIndex(), "positions_count", CHostedParamWatch::EItemKind::kValue, &m_onHosted);
  Execute();
}

void CPluginParameterGetPositionsCountAction::Execute()
{
  // Cleared ahead of the read, so a notice arriving while the count is read is not wiped out.
  m_run.Clear();
  if (m_busy || m_property == nullptr || m_count == nullptr || m_index == nullptr)
    return;
  m_count->BeginCapture();
  m_busy = true;
  double count = m_defaultCount;
  // Only a positive count replaces the default: 5 is written as 5, while 0 leaves m_defaultCount
  // in place.
  if (const DataModel::Objects::IConstParamInfo* info = GetHostedInfo())
    if (const int positions = DataModel::Objects::CDynamicPositionsCount(*info).Get(); positions > 0)
      count = positions;
  m_count->SetValue(count);
  m_count->EndCapture();
  m_busy = false;
}

CPluginParameterDisplayChangedCallbackAction::CPluginParameterDisplayChangedCallbackAction(
    const Containers::IConstNamedAttributes& attributes)
    : CHostedParamActionBase(attributes), m_targetId(AttributeText(attributes, "target_action_id"))
{}

bool CPluginParameterDisplayChangedCallbackAction::Connect(IAppModelConnect& model)
{
  Disconnect();
  const bool cellAndIndex = BindCellAndIndex(model);
  m_target = FindModelAction(model, m_targetId.c_str(), GetMessageLog());
  m_run.Start(model.GetThreadInvoker());
  if (m_property != nullptr)
    m_property->GetValueChangedEvent().AddListener(m_onReattach);
  if (m_index != nullptr)
    m_index->GetValueChangedEvent().AddListener(m_onReattach);
  // Ends in Execute, so the target action already runs once during Connect, before any display
  // change.
  Reattach();
  return cellAndIndex && m_target != nullptr;
}

void CPluginParameterDisplayChangedCallbackAction::Disconnect()
{
  if (m_property != nullptr)
    m_property->GetValueChangedEvent().RemoveListener(&m_onReattach);
  if (m_index != nullptr)
    m_index->GetValueChangedEvent().RemoveListener(&m_onReattach);
  ForgetCellAndIndex();
  m_target = nullptr;
  m_watch.Detach();
  m_run.Stop();
}

void CPluginParameterDisplayChangedCallbackAction::Reattach()
{
  // The old watch goes first, as the cell or index it was attached for may have changed. The
  // target runs even when there is no cell to watch.
  m_watch.Detach();
  if (m_property != nullptr)
    m_watch.Attach(m_property, GetIndex(), "display_changed", CHostedParamWatch::EItemKind::kEvent, &m_onHosted);
  Execute();
}

void CPluginParameterDisplayChangedCallbackAction::Execute()
{
  m_run.Clear();
  if (m_target != nullptr)
    m_target->Execute();
}

} // namespace Korva::AppEngine::HostingActions

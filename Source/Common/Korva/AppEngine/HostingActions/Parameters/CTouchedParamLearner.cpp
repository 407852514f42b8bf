#include "Korva/AppEngine/HostingActions/Parameters/CTouchedParamLearner.h"

namespace Korva::AppEngine::HostingActions {

CTouchedParamLearner::CTouchedParamLearner(DataModel::ICaptureParam* source, System::IThreadInvoker* invoker,
                                           IParamTouchHandler* handler, int paramIndex)
    : CParameterListener(source, invoker), m_handler(handler), m_paramIndex(paramIndex)
{}

void CTouchedParamLearner::Touch()
{
  // Disconnected (its owner stopped learning) or switched off: the command
  // was queued before that and is dropped.
  if (GetSource() == nullptr || !IsEnabled())
    return;
  m_handler->OnParameterTouched(m_paramIndex);
}

} // namespace Korva::AppEngine::HostingActions

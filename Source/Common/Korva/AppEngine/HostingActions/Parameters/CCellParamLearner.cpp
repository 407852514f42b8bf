/*
 * Passes the events of one hosted parameter to the owning cell mapping until one of them leads to
 * a mapping.
 */
#include "Korva/AppEngine/HostingActions/Parameters/CCellParamLearner.h"

#include "Korva/AppEngine/HostingActions/Cells/CCellMacroMapping.h"

namespace Korva::AppEngine::HostingActions {

CCellParamLearner::CCellParamLearner(DataModel::ICaptureParam* source, System::IThreadInvoker* invoker,
                                     CCellMacroMapping* owner, int paramIndex, bool armed)
    : CParameterListener(source, invoker), m_owner(owner), m_paramIndex(paramIndex), m_armed(armed)
{}

void CCellParamLearner::Learn()
{
  // Queued before the owner let it go: nothing to act on.
  if (GetSource() == nullptr || !IsArmed())
    return;
  // A failed attempt leaves the learner armed, so the next begin, change or end event tries again.
  SetArmed(!m_owner->LearnFromLearner(m_paramIndex));
}

} // namespace Korva::AppEngine::HostingActions

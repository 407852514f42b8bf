#pragma once

#include "Korva/Audio/PluginHost/Macros/CParameterListener.h"

#include <atomic>

namespace Korva::AppEngine::HostingActions {

class CCellMacroMapping;

// A learner of the cell's learn mode: while armed, the next event of its
// hosted parameter maps it to a free macro (on the model's thread), and the
// learner disarms when that worked. Armed is written by the model thread and
// read by the deferred handlers there, but the flag is atomic since the
// owner re-arms learners while the hosted plug-in's threads raise events.
class CCellParamLearner : public Audio::PluginHost::CParameterListener
{
public:
  CCellParamLearner(DataModel::ICaptureParam* source, System::IThreadInvoker* invoker, CCellMacroMapping* owner,
                    int paramIndex, bool armed);

  int GetParamIndex() const { return m_paramIndex; }
  bool IsArmed() const { return m_armed.load(std::memory_order_acquire); }
  void SetArmed(bool armed) { m_armed.store(armed, std::memory_order_release); }

protected:
  void DoBeginCapture() override { Learn(); }
  void DoValueChanged() override { Learn(); }
  void DoEndCapture() override { Learn(); }

private:
  void Learn();

  CCellMacroMapping* m_owner; // not owned; outlives the connection
  const int m_paramIndex;
  std::atomic<bool> m_armed;
};

} // namespace Korva::AppEngine::HostingActions

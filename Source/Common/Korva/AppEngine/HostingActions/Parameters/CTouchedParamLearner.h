#pragma once

#include "Korva/Audio/PluginHost/Macros/CParameterListener.h"

namespace Korva::AppEngine::HostingActions {

// Who is told, on the model's thread, that the user touched a hosted
// parameter (began, moved or ended a gesture on it).
class IParamTouchHandler
{
public:
  virtual void OnParameterTouched(int paramIndex) = 0;
  virtual ~IParamTouchHandler() = default;
};

// The learner of the learn and assign actions: every begin of capture,
// change and end of capture of its hosted parameter reaches the handler
// once, on the model's thread, while the learner is enabled and connected.
// A command queued before Disconnect finds no source and does nothing.
class CTouchedParamLearner : public Audio::PluginHost::CParameterListener
{
public:
  CTouchedParamLearner(DataModel::ICaptureParam* source, System::IThreadInvoker* invoker,
                       IParamTouchHandler* handler, int paramIndex);

  int GetParamIndex() const { return m_paramIndex; }

protected:
  void DoBeginCapture() override { Touch(); }
  void DoValueChanged() override { Touch(); }
  void DoEndCapture() override { Touch(); }

private:
  void Touch();

  IParamTouchHandler* m_handler; // not owned; outlives the connection
  const int m_paramIndex;
};

} // namespace Korva::AppEngine::HostingActions

#pragma once

#include "Korva/Audio/Plugin/MIDI/IConstMIDICCMessage.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/IEnable.h"

#include <memory>

namespace Korva::Audio::Plugin {

// A dialog's "Learn" toggle: while on, a continuous learner (CMIDILearner
// or CMIDITriggerLearner) fills the setting from every message that reaches
// the source; while off there is no learner at all, so a closed dialog
// leaves no listener on the plug-in's message. Destroy it before the
// message and the setting. GUI thread only.
template <class Learner, class Setting>
class TLearnSwitch : public virtual Core::IEnable
{
public:
  TLearnSwitch(IConstMIDICCMessage& message, Setting& setting) : m_message(message), m_setting(setting) {}
  TLearnSwitch(const TLearnSwitch&) = delete;
  TLearnSwitch& operator=(const TLearnSwitch&) = delete;
  ~TLearnSwitch() override = default;

  bool IsEnabled() const override { return m_learner != nullptr; }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_changed; }
  void SetEnabled(bool enabled) override
  {
    if (enabled == IsEnabled())
      return;
    if (enabled)
    {
      m_learner = std::make_unique<Learner>(m_message, m_setting, /*once=*/false);
      m_learner->SetEnabled(true);
    }
    else
      m_learner.reset();
    m_changed.Notify();
  }

private:
  IConstMIDICCMessage& m_message;
  Setting& m_setting;
  std::unique_ptr<Learner> m_learner;
  Core::CEventProvider m_changed;
};

} // namespace Korva::Audio::Plugin

#pragma once

#include "Korva/Audio/Plugin/IAudioProcessor.h"
#include "Korva/Core/TCommand.h"

#include <atomic>

namespace Korva::Audio::Plugin {
class IMIDICCSetting;
} // namespace Korva::Audio::Plugin

namespace KorvaExt::VSTPlugin {

// What an adapter's owed host edits are sent to (the effect).
class IVSTHostEdits
{
public:
  virtual void BeginEdit(int index) = 0;
  virtual void Automate(int index, float normalized) = 0;
  virtual void EndEdit(int index) = 0;
  // Something is owed: the effect's timer flushes it.
  virtual void RequestFlush() = 0;
  virtual ~IVSTHostEdits() = default;
};

// One host parameter over one of the plug-in's host-facing parameters: the
// host's normalised value through the parameter's MIDI CC curve and range,
// and the plug-in's own gestures (the editor, MIDI control, a model) as the
// host's begin edit, automation and end edit.
//
// The plug-in's changes may come on any thread, the audio thread included:
// they only mark what is owed (atomics) and ask for a flush; the effect's
// timer sends it with Flush, so the host is never called from inside a
// block. Host sets do not come back as automation.
class CVSTParamAdapter
{
public:
  using CParam = Korva::Audio::Plugin::IAudioProcessor::CParam;

  // setting may be null (a linear mapping over the parameter's range);
  // automates false for output parameters whose setting does not send
  // automation.
  CVSTParamAdapter(int index, CParam& param, const Korva::Audio::Plugin::IMIDICCSetting* setting,
                   IVSTHostEdits& edits, bool automates);
  CVSTParamAdapter(const CVSTParamAdapter&) = delete;
  CVSTParamAdapter& operator=(const CVSTParamAdapter&) = delete;
  ~CVSTParamAdapter();

  CParam& GetParam() { return m_param; }
  const CParam& GetParam() const { return m_param; }
  float GetNormalized() const;
  double ToPlain(float normalized) const;
  float ToNormalized(double plain) const;
  // Off while a state loads: its changes are not the user's edits.
  void SetHostNotificationsEnabled(bool enabled) { m_notifications.store(enabled); }

  // The three passes of a flush, each over every adapter in index order:
  // opened edits, automation values, closed edits.
  void FlushBegin();
  void FlushAutomation();
  void FlushEnd();

private:
  void OnValueChanged();
  void OnBeginCapture();
  void OnEndCapture();

  const int m_index;
  CParam& m_param;
  const Korva::Audio::Plugin::IMIDICCSetting* m_setting;
  IVSTHostEdits& m_edits;
  const bool m_automates;
  std::atomic<bool> m_notifications{true};
  std::atomic<bool> m_automationPending{false};
  std::atomic<bool> m_beginPending{false};
  std::atomic<bool> m_endPending{false};
  // Read and written only by a flush, which the effect runs one at a time.
  bool m_editOpen = false;
  Korva::Core::TCommand<CVSTParamAdapter> m_valueChanged{this, &CVSTParamAdapter::OnValueChanged};
  Korva::Core::TCommand<CVSTParamAdapter> m_beginCapture{this, &CVSTParamAdapter::OnBeginCapture};
  Korva::Core::TCommand<CVSTParamAdapter> m_endCapture{this, &CVSTParamAdapter::OnEndCapture};
};

} // namespace KorvaExt::VSTPlugin

#pragma once

#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Core/Events/TCommand.h"

#include <atomic>

#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::DSP {
class IFilter;
} // namespace Korva::Audio::DSP

namespace Korva::DataModel::Objects {
class IConstParamInfo;
} // namespace Korva::DataModel::Objects

namespace Korva::Audio::Plugin {
class IMIDICCSetting;
class IThreadUpdateNotifier;

// What an adapter's owed host edits are sent to: the plug-in format's
// wrapper, which turns them into its host's begin edit, automation and end
// edit calls.
class IHostParamEdits
{
public:
  virtual void BeginEdit(int index) = 0;
  virtual void Automate(int index, double normalized) = 0;
  virtual void EndEdit(int index) = 0;
  // Something is owed: the effect's timer flushes it.
  virtual void RequestFlush() = 0;
  // Something is owed and the caller is on the thread that may talk to the
  // host: a wrapper that can flush at once does so, others wait for the
  // timer.
  virtual void FlushNow() { RequestFlush(); }
  virtual ~IHostParamEdits() = default;
};

// One host parameter over one of the plug-in's host-facing parameters, for
// every plug-in format the product is wrapped in: the host's normalised value through the parameter's MIDI CC curve and
// range, and the plug-in's own gestures (the editor, MIDI control, a model) as the host's begin edit, automation and
// end edit.
//
// The plug-in's changes may come on any thread, the audio thread included:
// they mark what is owed (atomics) and ask for a flush. On the thread the
// update notifier names (the host's main thread) the flush happens at once;
// elsewhere the effect's timer sends it with FlushAll, so the host is never
// called from inside a block. Host sets do not come back as automation.
//
// An output parameter reaches the host only while its setting has
// automation enabled: its first change opens one edit, which stays open
// (the host sees one long gesture) until EndOutputEdit, at suspension.
class CHostParamAdapter
{
public:
  using CParam = IAudioProcessor::CParam;

  // setting may be null (a linear mapping over the parameter's range, and
  // an output parameter without one never automates); input false for the
  // plug-in's output parameters.
  CHostParamAdapter(int index, CParam& param, const IMIDICCSetting* setting, IHostParamEdits& edits, bool input);
  CHostParamAdapter(const CHostParamAdapter&) = delete;
  CHostParamAdapter& operator=(const CHostParamAdapter&) = delete;
  ~CHostParamAdapter();

  CParam& GetParam() { return m_param; }
  const CParam& GetParam() const { return m_param; }
  double GetNormalized() const;
  // The name hosts show: the "display_name" metadata of the core's
  // description when it has one (a macro named after what it drives), else
  // the parameter's own name. Not on the audio thread (it reads the
  // metadata).
  std::string GetDisplayName() const;
  // The core's description whose metadata names the parameter (null: the
  // parameter's own). It must outlive the adapter.
  void SetDisplayInfo(const DataModel::Objects::IConstParamInfo* info) { m_displayInfo = info; }
  // Gives adapters laid out as the wrappers lay them (the bypass, the
  // core's inputs, then inputCount on the core's outputs) the core's
  // descriptions.
  static void SetCoreDisplayInfos(const std::vector<std::unique_ptr<CHostParamAdapter>>& adapters,
                                  const DSP::IFilter& core, int inputCount);
  double ToPlain(double normalized) const;
  double ToNormalized(double plain) const;
  // Off while a state loads: its changes are not the user's edits.
  void SetHostNotificationsEnabled(bool enabled) { m_notifications.store(enabled); }
  // Null (the default) defers every flush to the timer. Not owned; set
  // before the adapter sees changes, or to null before the notifier goes.
  void SetUpdateNotifier(IThreadUpdateNotifier* notifier) { m_notifier.store(notifier); }
  bool IsInput() const { return m_input; }
  // Output parameters: closes the open edit (owed like any other end).
  void EndOutputEdit();

  // Sends what the adapters owe in three passes, each over every adapter in
  // order: opened edits, automation values, closed edits; so a gesture made
  // between two ticks reaches the host as begin, value, end. One caller at
  // a time (the wrapper's timer or main thread).
  static void FlushAll(const std::vector<std::unique_ptr<CHostParamAdapter>>& adapters);

  // The three passes of a flush, one adapter at a time.
  void FlushBegin();
  void FlushAutomation();
  void FlushEnd();

private:
  // Asks for the owed calls: at once on the update thread, else later.
  void Notify();
  bool AutomatesOutput() const;
  void OnValueChanged();
  void OnBeginCapture();
  void OnEndCapture();

  const int m_index;
  CParam& m_param;
  const IMIDICCSetting* m_setting;
  IHostParamEdits& m_edits;
  const bool m_input;
  const DataModel::Objects::IConstParamInfo* m_displayInfo = nullptr;
  std::atomic<IThreadUpdateNotifier*> m_notifier{nullptr};
  std::atomic<bool> m_notifications{true};
  // Output parameters: an edit was asked for and not yet ended.
  std::atomic<bool> m_outputEditOwed{false};
  std::atomic<bool> m_automationPending{false};
  std::atomic<bool> m_beginPending{false};
  std::atomic<bool> m_endPending{false};
  // Read and written only by a flush, which the effect runs one at a time.
  bool m_editOpen = false;
  Korva::Core::TCommand<CHostParamAdapter> m_valueChanged{this, &CHostParamAdapter::OnValueChanged};
  Korva::Core::TCommand<CHostParamAdapter> m_beginCapture{this, &CHostParamAdapter::OnBeginCapture};
  Korva::Core::TCommand<CHostParamAdapter> m_endCapture{this, &CHostParamAdapter::OnEndCapture};
};

} // namespace Korva::Audio::Plugin

/*
 * Gathers the MIDI state of one plug-in: a CC setting per input and output parameter, four step
 * triggers, three output switches and the last message received. Most members are reachable twice,
 * through the interface for the MIDI handling and by concrete type for the serializers, and both
 * ways lead to the same object. CMIDIInputHandler reads the settings and switches while it handles
 * events and builds output. The controller holds the state only; matching and sending happen in
 * the handler.
 */
#pragma once

#include "Korva/Audio/Plugin/MIDI/CMIDIActionTriggerSetting.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCSetting.h"
#include "Korva/Audio/Plugin/MIDI/CRealtimeMIDICCMessage.h"
#include "Korva/Audio/Plugin/MIDI/IMIDIController.h"
#include "Korva/Audio/Plugin/Atomics/TRelaxedAtomic.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"

namespace Korva::Audio::Plugin {

using CInputMIDICCSettings = CoreUtilities::TDynamicCollection<CInputMIDICCSetting, IMIDICCSetting>;
using COutputMIDICCSettings = CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting>;

// Owned by the internals, sized once with the parameter counts. Settings are
// edited on the main thread or by a state load and read by the audio thread
// without a lock: every field is a relaxed atomic.
class CMIDIController : public virtual IMIDIController
{
public:
  // Entry i of a list belongs to parameter i, so the counts must be those of the parameters.
  CMIDIController(int inputCount, int outputCount);
  // Not copyable: CMIDIInputHandler keeps a reference to its controller, which must therefore
  // outlive it.
  CMIDIController(const CMIDIController&) = delete;
  CMIDIController& operator=(const CMIDIController&) = delete;
  ~CMIDIController() override = default;

  // The three switches are plain relaxed flags without an event; a change is noticed when the
  // handler next reads them.
  bool GetMIDIOutForInputParamsEnabled() const override { return m_midiOutForInputParams; }
  void SetMIDIOutForInputParamsEnabled(bool enabled) override { m_midiOutForInputParams = enabled; }
  bool GetMIDIOutForProgramChangeEnabled() const override { return m_midiOutForProgramChange; }
  void SetMIDIOutForProgramChangeEnabled(bool enabled) override { m_midiOutForProgramChange = enabled; }
  bool GetMIDIOutForBankSelectEnabled() const override { return m_midiOutForBankSelect; }
  void SetMIDIOutForBankSelectEnabled(bool enabled) override { m_midiOutForBankSelect = enabled; }
  // The handler walks this list by index and stops at the shorter of list and parameters.
  const Containers::IVector<IMIDICCSetting>& GetInputCCSettings() const override { return m_inputSettings; }
  Containers::IVector<IMIDICCSetting>& GetInputCCSettings() override { return m_inputSettings; }
  const Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() const override { return m_outputSettings; }
  Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() override { return m_outputSettings; }
  // In the handler a "next" trigger adds 1 to its step counter and a "prev" trigger subtracts 1,
  // so the two cancel out.
  const IMIDIActionTriggerSetting& GetNextPresetTrigger() const override { return m_nextPreset; }
  IMIDIActionTriggerSetting& GetNextPresetTrigger() override { return m_nextPreset; }
  const IMIDIActionTriggerSetting& GetPrevPresetTrigger() const override { return m_prevPreset; }
  IMIDIActionTriggerSetting& GetPrevPresetTrigger() override { return m_prevPreset; }
  const IMIDIActionTriggerSetting& GetNextBankTrigger() const override { return m_nextBank; }
  IMIDIActionTriggerSetting& GetNextBankTrigger() override { return m_nextBank; }
  const IMIDIActionTriggerSetting& GetPrevBankTrigger() const override { return m_prevBank; }
  IMIDIActionTriggerSetting& GetPrevBankTrigger() override { return m_prevBank; }
  IMIDICCMessage& GetLastMessage() override { return m_lastMessage; }
  Core::IEventProvider& GetControllerEvent() override { return m_controllerEvent; }

  // The typed lists, for the state serializers.
  CInputMIDICCSettings& GetInputSettingItems() { return m_inputSettings; }
  COutputMIDICCSettings& GetOutputSettingItems() { return m_outputSettings; }
  // The concrete type adds SerializeTo and DeSerializeFrom to the setting interface.
  CMIDIActionTriggerSetting& GetNextPresetTriggerItem() { return m_nextPreset; }
  CMIDIActionTriggerSetting& GetPrevPresetTriggerItem() { return m_prevPreset; }
  CMIDIActionTriggerSetting& GetNextBankTriggerItem() { return m_nextBank; }
  CMIDIActionTriggerSetting& GetPrevBankTriggerItem() { return m_prevBank; }
  CRealtimeMIDICCMessage& GetLastMessageItem() { return m_lastMessage; }

private:
  // Input entries start with automation enabled, output entries with it disabled; both start with
  // MIDI disabled.
  CInputMIDICCSettings m_inputSettings;
  COutputMIDICCSettings m_outputSettings;
  // Each trigger starts disabled, as CC number 0 on any channel.
  CMIDIActionTriggerSetting m_nextPreset;
  CMIDIActionTriggerSetting m_prevPreset;
  CMIDIActionTriggerSetting m_nextBank;
  CMIDIActionTriggerSetting m_prevBank;
  // Stored on the audio thread; its listeners hear of it on the timers.
  CRealtimeMIDICCMessage m_lastMessage;
  // Kept available for listeners; the controller itself never fires it.
  Core::CEventProvider m_controllerEvent;
  // All output switches are off until set.
  TRelaxedAtomic<bool> m_midiOutForInputParams{false};
  TRelaxedAtomic<bool> m_midiOutForProgramChange{false};
  TRelaxedAtomic<bool> m_midiOutForBankSelect{false};
};

} // namespace Korva::Audio::Plugin

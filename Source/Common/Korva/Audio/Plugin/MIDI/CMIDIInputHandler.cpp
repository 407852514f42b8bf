/*
 * Translates between MIDI events and parameters, in both directions. For input, queued events are
 * merged into the block, BeginBlock notes which kinds of setting are enabled, and each event then
 * goes through program change, NRPN tracking, parameters and triggers. Moved parameters stay
 * captured until a countdown in samples runs out. For output, values are sent only when they
 * differ from the last ones recorded, and input records itself there to avoid an echo. Program
 * changes are handed to another part through atomics: taken, marked as serviced, then sent on by
 * BuildProgramChangeOutMessage.
 */
#include "Korva/Audio/Plugin/MIDI/CMIDIInputHandler.h"

#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/Plugin/MIDI/IMIDIController.h"
#include "Korva/Audio/Plugin/MIDI/MIDIParamMapping.h"
#include "Korva/Containers/IConstValueVector.h"
#include "Korva/Containers/IVector.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <algorithm>

namespace Korva::Audio::Plugin {
namespace {
// A bank number is sent as two controllers, the high seven bits on 0 and the low seven on 32.
constexpr int kBankSelectMSB = 0;
constexpr int kBankSelectLSB = 32;
constexpr int kNRPNNumberMSB = 99;
constexpr int kNRPNNumberLSB = 98;
constexpr int kRPNNumberLSB = 100;
constexpr int kRPNNumberMSB = 101;

// Program changes are absent because HandleProgramChange deals with them first.
bool IsHandledChannelMessage(int type)
{
  switch (type)
  {
  case MIDI::kNoteOff:
  case MIDI::kNoteOn:
  case MIDI::kControlChange:
  case MIDI::kPitchBend:
  case MIDI::kPolyPressure:
  case MIDI::kChannelPressure: return true;
  default: return false;
  }
}

// The number and value a message carries for the CC settings.
void ReadNumberAndValue(const MIDI::IConstMIDIEvent& event, int type, int& number, int& value)
{
  // Pitch bend and channel pressure carry no number; they keep 0, and FindPosition does not
  // compare it for them.
  number = 0;
  switch (type)
  {
  case MIDI::kNoteOff:
  case MIDI::kNoteOn:
    number = MIDI::GetNoteNumber(event);
    value = MIDI::GetNoteVelocity(event);
    break;
  case MIDI::kControlChange:
    number = MIDI::GetControllerNumber(event);
    value = MIDI::GetControllerValue(event);
    break;
  // 0 to 16383, centre 8192.
  case MIDI::kPitchBend: value = MIDI::GetPitchBend(event) + 8192; break;
  case MIDI::kPolyPressure:
    number = MIDI::GetNoteNumber(event);
    value = MIDI::GetPolyPressure(event);
    break;
  default: value = MIDI::GetChannelPressure(event); break;
  }
}

// 0 is valid and means all channels.
bool IsValidSettingChannel(int channel)
{
  return channel >= 0 && channel <= CMIDIInputHandler::kChannels;
}

bool SendMessage(const IMIDICCSetting& setting, int value, MIDI::IMIDIEvent& event, MIDI::IMIDITarget& target)
{
  bool sent = false;
  // One value may need several messages, so parts are requested from 0 up until none is left.
  // AddEvent stands left of "||" so that each part is offered even after an earlier one was taken.
  for (int part = 0; BuildMIDIMessagePart(setting, value, event, part); ++part)
    sent = target.AddEvent(event) || sent;
  return sent;
}

// The 14-bit value of a parameter's current position.
int CurrentFineValue(const CMIDIInputHandler::CParam& param, const IMIDICCSetting& setting)
{
  // Adding 0.5 rounds to the nearest step: a position of 0.5 gives 8191.5 + 0.5 = 8192.
  return static_cast<int>(ParamValueToNormalized(param.GetInfo(), setting, param.GetValue()) * 16383 + 0.5);
}
} // namespace

// Inputs remember a value per channel, since a setting on channel 0 sends to all of them; outputs
// remember one. The -1 equals no MIDI value, so the first value is always sent.
CMIDIInputHandler::CMIDIInputHandler(IMIDIController& controller, int inputParams, int outputParams)
    : m_controller(controller), m_inputCount(inputParams), m_countdowns(inputParams, 0),
      m_lastInput(static_cast<size_t>(inputParams) * kChannels, -1), m_lastOutput(outputParams, -1)
{
  for (int channel = 0; channel < kChannels; ++channel)
  {
    m_programSent[channel].store(-1);
    m_bankSent[channel].store(-1);
  }
}

void CMIDIInputHandler::Prepare(int captureHoldTime)
{
  // Counted in samples, as CountDownRunningCaptures subtracts sample counts from it.
  m_captureHoldTime = captureHoldTime;
  // A half-made NRPN selection from before must not catch the first data entry afterwards.
  m_nrpnMSB = -1;
  m_nrpnLSB = -1;
  ForgetLastValues();
}

// Makes the next send passes emit the value of every enabled parameter again, changed or not.
void CMIDIInputHandler::ForgetLastValues()
{
  std::fill(m_lastInput.begin(), m_lastInput.end(), -1);
  std::fill(m_lastOutput.begin(), m_lastOutput.end(), -1);
}

// Moves the queued events that fall inside this block to the end of blockEvents and returns
// whether any came. The lock is only tried, never waited for; when it is taken elsewhere, the
// events stay queued for a later call.
bool CMIDIInputHandler::MergeQueuedMIDIInput(MIDI::CBufferMIDITarget& queue, System::CCriticalSection* queueLock,
                                             Core::Array<MIDI::CMIDIEvent>& blockEvents, int blockSize, int reserved)
{
  // An empty queue is the rule: its lock is not even tried.
  if (queueLock != nullptr && (!queue.MayHoldEvents() || !queueLock->TryLock()))
    return false;
  bool appended = false;
  if (queue.GetStoredCount() > 0)
  {
    queue.SortEvents();
    Containers::IVector<MIDI::IMIDIEvent>& events = queue.GetWritableEvents();
    // After sorting, the due events stand at the front, so counting up to the first later one is
    // enough.
    int due = 0;
    while (due < events.GetCount() && events.GetAt(due)->GetTime() < blockSize)
      ++due;
    // All or nothing: with a capacity of 256, 200 events present, 16 reserved and 50 due, 266
    // exceeds the room and the whole queue waits. This keeps the array from growing.
    if (blockEvents.GetSize() + due + reserved > blockEvents.GetCapacity())
    {
      if (queueLock != nullptr)
        queueLock->Unlock();
      return false;
    }
    for (int i = 0; i < due; ++i)
    {
      const int size = blockEvents.GetSize();
      // Within the reserved room this only moves the end.
      blockEvents.SetSize(size + 1);
      blockEvents[size] = MIDI::CMIDIEvent(*events.GetAt(i));
      appended = true;
    }
    // Must follow the copying, which reads the events in the queue itself.
    queue.RemoveEventsBefore(blockSize);
  }
  if (queueLock != nullptr)
    queueLock->Unlock();
  return appended;
}

// Scans the settings once so that single events can skip disabled work. A setting enabled later
// takes effect at the next call.
void CMIDIInputHandler::BeginBlock()
{
  const Containers::IVector<IMIDICCSetting>& settings = m_controller.GetInputCCSettings();
  m_anyInputEnabled = false;
  for (int i = 0; i < settings.GetCount() && !m_anyInputEnabled; ++i)
    m_anyInputEnabled = settings.GetAt(i)->IsMIDIEnabled();
  m_anyTriggerEnabled =
      m_controller.GetNextBankTrigger().IsMIDIEnabled() || m_controller.GetPrevBankTrigger().IsMIDIEnabled() ||
      m_controller.GetNextPresetTrigger().IsMIDIEnabled() || m_controller.GetPrevPresetTrigger().IsMIDIEnabled();
}

// Returns true, with lastEvent filled, for a channel message that settings can bind to. Program
// changes return false, but a bank select continues and may also move a parameter.
bool CMIDIInputHandler::HandleMIDIInputEvent(const MIDI::IConstMIDIEvent& event, MIDI::CMIDIEvent& lastEvent)
{
  const int type = MIDI::GetMessageType(event);
  const int channel = MIDI::GetChannel(event);
  if (HandleProgramChange(type, channel, event))
    return false;
  // Done even while no input setting is enabled, so that the current selection is known once one
  // is.
  if (type == MIDI::kControlChange)
    TrackNRPN(MIDI::GetControllerNumber(event), MIDI::GetControllerValue(event));
  // The channel must be valid from here on, as ApplyPosition uses it to pick a slot of the last
  // values.
  if (!IsHandledChannelMessage(type) || channel < 1 || channel > kChannels)
    return false;
  int number = 0;
  int value = 0;
  ReadNumberAndValue(event, type, number, value);
  lastEvent = MIDI::CMIDIEvent(event);
  if (m_anyInputEnabled)
    MoveParameters(type, channel, number, value);
  if (m_anyTriggerEnabled)
    FireTriggers(type, channel, number);
  return true;
}

// Returns true when the event ends here. A wanted channel of -1 ignores program changes, and 0
// accepts them from all channels; an unwanted program change is still swallowed.
bool CMIDIInputHandler::HandleProgramChange(int type, int channel, const MIDI::IConstMIDIEvent& event)
{
  const int wanted = GetProgramChangeChannel();
  if (wanted == -1 || (wanted != 0 && wanted != channel))
    return type == MIDI::kProgramChange;
  if (type == MIDI::kProgramChange)
  {
    // Program, channel and bank are stored before the pending flag is raised, because
    // TakeProgramChange reads them as soon as it sees the flag.
    m_program.store(MIDI::GetProgramNumber(event));
    m_programChannel.store(channel);
    // Without a bank select since the last program change, the bank stored earlier stays in force.
    if (m_bankSelectReceived.exchange(0) == 1)
    {
      // With both halves, 1 and 2 give 1 * 128 + 2 = 130. A half that arrived alone is the bank
      // number itself, so a high half of 1 alone gives bank 1.
      const int bank = m_bankLSB == -1 ? m_bankMSB : m_bankMSB == -1 ? m_bankLSB : m_bankMSB * 128 + m_bankLSB;
      m_programChangeBank.store(bank);
      m_bankMSB = -1;
      m_bankLSB = -1;
    }
    // Holds back BuildProgramChangeOutMessage until this change has been serviced.
    m_programChangeServiced.exchange(0);
    m_programChangePending.exchange(1);
    return true;
  }
  if (type == MIDI::kControlChange)
  {
    const int controller = MIDI::GetControllerNumber(event);
    if (controller != kBankSelectMSB && controller != kBankSelectLSB)
      return false;
    (controller == kBankSelectMSB ? m_bankMSB : m_bankLSB) = MIDI::GetControllerValue(event);
    // A bank select cancels a program change that was not serviced yet.
    m_programChangePending.exchange(0);
    m_bankSelectReceived.exchange(1);
  }
  return false;
}

void CMIDIInputHandler::TrackNRPN(int controller, int value)
{
  if (controller == kNRPNNumberMSB)
  {
    // The low half restarts at 0, so 99 alone selects a complete number: a value of 1 gives 128,
    // and a following 98 with value 2 makes it 130.
    m_nrpnMSB = value;
    m_nrpnLSB = 0;
  }
  else if (controller == kNRPNNumberLSB)
    m_nrpnLSB = value;
  // The data entry that follows a registered parameter number (a keyboard
  // setting its pitch bend range) is that parameter's, not the NRPN's.
  else if (controller == kRPNNumberMSB || controller == kRPNNumberLSB)
  {
    m_nrpnMSB = -1;
    m_nrpnLSB = -1;
  }
}

int CMIDIInputHandler::GetNRPNNumber() const
{
  // The result -1 matches no setting, as setting numbers are kept at 0 or above.
  return m_nrpnMSB == -1 || m_nrpnLSB == -1 ? -1 : m_nrpnMSB * 128 + m_nrpnLSB;
}

void CMIDIInputHandler::MoveParameters(int type, int channel, int number, int value)
{
  if (m_params == nullptr)
    return;
  const Containers::IVector<IMIDICCSetting>& settings = m_controller.GetInputCCSettings();
  // The three counts can differ, so only indices valid in all of them are visited.
  const int count = std::min({m_inputCount, m_params->GetCount(), settings.GetCount()});
  for (int i = 0; i < count; ++i)
  {
    const IMIDICCSetting& setting = *settings.GetAt(i);
    // A setting on channel 0 listens to every channel.
    if (!setting.IsMIDIEnabled() || (setting.GetChannel() != 0 && setting.GetChannel() != channel))
      continue;
    double position = 0.0;
    // The loop goes on after a match: one message may move several parameters.
    if (FindPosition(i, type, number, value, position))
      ApplyPosition(i, channel, position);
  }
}

// Returns whether the message moves this parameter, with the normalised position from 0 to 1. The
// position may be written on a mismatch too, so it counts only when the result is true.
bool CMIDIInputHandler::FindPosition(int parameter, int type, int number, int value, double& position) const
{
  const IMIDICCSetting& setting = *m_controller.GetInputCCSettings().GetAt(parameter);
  const int settingNumber = setting.GetNumber();
  switch (setting.GetType())
  {
  case IMIDICCSetting::kCC: position = value / 127.0; return type == MIDI::kControlChange && number == settingNumber;
  case IMIDICCSetting::kCC14Bit:
  {
    // Either number of the pair finds the base: 39 and 7 both mean coarse controller 7 with fine
    // controller 39.
    const int base = settingNumber >= 32 ? settingNumber - 32 : settingNumber;
    if (type != MIDI::kControlChange || (number != base && number != base + 32))
      return false;
    const int current = CurrentFineValue(*m_params->GetAt(parameter), setting);
    // Each message replaces one half and keeps the other from the parameter's current value. From
    // 8192 (64 * 128), coarse 65 gives 8320, and fine 5 after that gives 8325.
    const int fine = number < 32 ? value * 128 + current % 128 : (current / 128) * 128 + value;
    position = fine / 16383.0;
    return true;
  }
  case IMIDICCSetting::kNRPN:
  {
    // Only the data messages move the parameter; the number selection
    // itself (99, 98) must not requantise it.
    if (type != MIDI::kControlChange || GetNRPNNumber() != settingNumber ||
        (number != 6 && number != 38 && number != 96 && number != 97))
      return false;
    // Data entry (6, 38) and increment or decrement (96, 97) start from the current value, because
    // one message carries only part of the 14 bits.
    const int current = CurrentFineValue(*m_params->GetAt(parameter), setting);
    position = ApplyNRPNDataEntry(current, number, value) / 16383.0;
    return true;
  }
  // Note-offs are ignored, so the parameter keeps the velocity of the last note.
  case IMIDICCSetting::kVelocity: position = value / 127.0; return type == MIDI::kNoteOn && number == settingNumber;
  case IMIDICCSetting::kNoteOnOff:
    // A note-on with velocity 0 counts as a note-off, as MIDI defines it.
    position = type == MIDI::kNoteOn && value > 0 ? 1.0 : 0.0;
    return (type == MIDI::kNoteOn || type == MIDI::kNoteOff) && number == settingNumber;
  case IMIDICCSetting::kNote:
    // A release returns the parameter to 0, whatever its release velocity.
    position = type == MIDI::kNoteOn ? value / 127.0 : 0.0;
    return (type == MIDI::kNoteOn || type == MIDI::kNoteOff) && number == settingNumber;
  case IMIDICCSetting::kPolyTouch:
    position = value / 127.0;
    return type == MIDI::kPolyPressure && number == settingNumber;
  case IMIDICCSetting::kPitchBend: position = value / 16383.0; return type == MIDI::kPitchBend;
  case IMIDICCSetting::kChannelTouch: position = value / 127.0; return type == MIDI::kChannelPressure;
  default: return false;
  }
}

void CMIDIInputHandler::ApplyPosition(int parameter, int channel, double position)
{
  const IMIDICCSetting& setting = *m_controller.GetInputCCSettings().GetAt(parameter);
  CParam& param = *m_params->GetAt(parameter);
  // The value is converted back to MIDI below in the same way as in SendInputParamsMIDI, so that
  // the two compare equal there.
  const double value = NormalizedToParamValue(param.GetInfo(), setting, position);
  // The capture opens before the value moves; CountDownRunningCaptures closes it.
  param.BeginCapture();
  param.SetValue(value);
  // What arrived on this channel is not echoed back to it.
  LastInput(parameter, channel) =
      NormalizedToMIDIValue(setting.GetType(), ParamValueToNormalized(param.GetInfo(), setting, value));
  // Each message starts the hold time anew, so a steady stream of messages keeps the capture open.
  m_countdowns[parameter] = m_captureHoldTime;
  m_anyCountdown = true;
}

// Adds to signed counters instead of setting flags, so quick repeats are not lost: three "next"
// and one "prev" leave a step of 2.
void CMIDIInputHandler::FireTriggers(int type, int channel, int number)
{
  struct STrigger
  {
    const IMIDIActionTriggerSetting& setting;
    std::atomic<int>& counter;
    int step;
  };
  const STrigger triggers[] = {
      {m_controller.GetNextBankTrigger(), m_bankStep, 1},
      {m_controller.GetPrevBankTrigger(), m_bankStep, -1},
      {m_controller.GetNextPresetTrigger(), m_presetStep, 1},
      {m_controller.GetPrevPresetTrigger(), m_presetStep, -1},
  };
  for (const STrigger& trigger : triggers)
  {
    const IMIDIActionTriggerSetting& setting = trigger.setting;
    if (!setting.IsMIDIEnabled() || setting.GetNumber() != number)
      continue;
    const bool typeMatches = (setting.GetType() == IMIDIActionTriggerSetting::kCC && type == MIDI::kControlChange) ||
                             (setting.GetType() == IMIDIActionTriggerSetting::kNoteOn && type == MIDI::kNoteOn);
    if (typeMatches && (setting.GetChannel() == 0 || setting.GetChannel() == channel))
      trigger.counter.fetch_add(trigger.step);
  }
}

// Needs connected parameters. With a hold of 1000 samples and blocks of 512, the countdown goes to
// 488 and then below zero, so the capture ends in the second block.
void CMIDIInputHandler::CountDownRunningCaptures(int samples)
{
  bool running = false;
  const int count = std::min(static_cast<int>(m_countdowns.size()), m_params->GetCount());
  for (int i = 0; i < count; ++i)
  {
    int& countdown = m_countdowns[i];
    if (countdown <= 0)
      continue;
    countdown -= samples;
    if (countdown > 0)
    {
      running = true;
      continue;
    }
    // Set to exactly 0 so that the next pass skips this parameter and EndCapture is not called
    // again.
    countdown = 0;
    m_params->GetAt(i)->EndCapture();
  }
  // Countdowns past the parameters connected now wait for them.
  m_anyCountdown = running || count < static_cast<int>(m_countdowns.size());
}

void CMIDIInputHandler::SendInputParamsMIDI(MIDI::IMIDITarget& target)
{
  if (m_params == nullptr || !m_controller.GetMIDIOutForInputParamsEnabled())
    return;
  const Containers::IVector<IMIDICCSetting>& settings = m_controller.GetInputCCSettings();
  const int count = std::min({m_inputCount, m_params->GetCount(), settings.GetCount()});
  MIDI::CMIDIEvent event;
  for (int i = 0; i < count; ++i)
  {
    const IMIDICCSetting& setting = *settings.GetAt(i);
    if (!setting.IsMIDIEnabled() || !IsValidSettingChannel(setting.GetChannel()))
      continue;
    const CParam& param = *m_params->GetAt(i);
    const int value =
        NormalizedToMIDIValue(setting.GetType(), ParamValueToNormalized(param.GetInfo(), setting, param.GetValue()));
    // Channel 0 widens to the full range of channels, each compared with its own last value.
    const int first = setting.GetChannel() == 0 ? 1 : setting.GetChannel();
    const int last = setting.GetChannel() == 0 ? kChannels : setting.GetChannel();
    for (int channel = first; channel <= last; ++channel)
    {
      // Also stops the echo: ApplyPosition recorded the value for the channel it came from, while
      // the other channels still get it.
      if (LastInput(i, channel) == value)
        continue;
      LastInput(i, channel) = value;
      MIDI::SetChannel(event, channel);
      SendMessage(setting, value, event, target);
    }
  }
}

void CMIDIInputHandler::SendOutputParamsMIDI(MIDI::IMIDITarget& target, const CParamInfos& outputInfos,
                                             const Containers::IConstValueVector<double>& outputValues)
{
  const Containers::IVector<IMIDICCSetting>& settings = m_controller.GetOutputCCSettings();
  const int count = std::min(
      {static_cast<int>(m_lastOutput.size()), settings.GetCount(), outputInfos.GetCount(), outputValues.GetCount()});
  MIDI::CMIDIEvent event;
  for (int i = 0; i < count; ++i)
  {
    const IMIDICCSetting& setting = *settings.GetAt(i);
    if (!setting.IsMIDIEnabled())
      continue;
    // The comparison is made on the MIDI value, so a movement too small for the type's resolution
    // sends nothing.
    const int value = NormalizedToMIDIValue(
        setting.GetType(), ParamValueToNormalized(*outputInfos.GetAt(i), setting, outputValues.GetValue(i)));
    if (value == m_lastOutput[i])
      continue;
    m_lastOutput[i] = value;
    // A channel of 0 keeps the channel of the previous message.
    MIDI::SetChannel(event, setting.GetChannel());
    SendMessage(setting, value, event, target);
  }
}

bool CMIDIInputHandler::IsProgramChangeOutEnabled() const
{
  return (m_controller.GetMIDIOutForBankSelectEnabled() || m_controller.GetMIDIOutForProgramChangeEnabled()) &&
         GetProgramChangeChannel() >= 0;
}

// Builds one outgoing message: kind 0 is the bank's high half, 1 its low half and 2 the program.
// Callers count iteration up from 0 until false comes back; a fixed channel yields one message,
// channel 0 up to one per channel.
bool CMIDIInputHandler::BuildProgramChangeOutMessage(int kind, MIDI::IMIDIEvent& event, int iteration)
{
  const int wanted = GetProgramChangeChannel();
  const bool bankKind = kind == 0 || kind == 1;
  // Nothing goes out until a received program change has been marked as serviced.
  if (m_programChangeServiced.load() == 0 || wanted < 0 || wanted > kChannels)
    return false;
  if ((bankKind && !m_controller.GetMIDIOutForBankSelectEnabled()) ||
      (kind == 2 && !m_controller.GetMIDIOutForProgramChangeEnabled()) || (!bankKind && kind != 2))
    return false;
  if (iteration > 15 || (iteration > 0 && wanted != 0))
    return false;
  // m_channelScan carries the number of skipped channels from one iteration to the next, so
  // iteration 0 has to clear it.
  if (iteration == 0)
    m_channelScan = 0;
  const int value = bankKind ? m_currentBank.load() : m_currentIndexInBank.load();
  // A negative value means there is nothing to send, and a program above 127 does not fit its data
  // byte.
  if (value < 0 || (kind == 2 && value > 127))
    return false;
  std::atomic<int>* sent = bankKind ? m_bankSent : m_programSent;
  int index = 0;
  if (wanted != 0)
  {
    index = wanted - 1;
    if (sent[index].load() == value)
      return false;
  }
  else
  {
    // If the first two channels already have the value, iteration 0 skips them and uses index 2,
    // and iteration 1 starts at 1 + 2 = 3.
    index = iteration + m_channelScan;
    for (; index < kChannels && sent[index].load() == value; ++index)
      ++m_channelScan;
    if (index >= kChannels)
      return false;
  }
  MIDI::ClearData(event);
  if (kind == 2)
  {
    m_programSent[index].store(value);
    // A program change has a status byte and one data byte, a controller message has two data
    // bytes.
    event.SetSize(2);
    MIDI::SetMessageType(event, MIDI::kProgramChange);
    MIDI::SetProgramNumber(event, value);
  }
  else
  {
    // Recorded with the low half only; doing so with the high half would make the low half look
    // already sent.
    if (kind == 1)
      m_bankSent[index].store(value);
    event.SetSize(3);
    MIDI::SetMessageType(event, MIDI::kControlChange);
    MIDI::SetControllerNumber(event, kind == 1 ? kBankSelectLSB : kBankSelectMSB);
    // Bank 130 is sent as high half 1 and low half 2.
    MIDI::SetControllerValue(event, kind == 1 ? value % 128 : (value / 128) % 128);
    // After a bank select the program is sent again.
    m_programSent[index].store(-1);
  }
  // Slots count from 0, MIDI channels here from 1.
  MIDI::SetChannel(event, index + 1);
  event.SetTime(0.0);
  return true;
}

bool CMIDIInputHandler::TakeProgramChange(int& bank, int& program, int& channel)
{
  int expected = 1;
  // Test and reset are one atomic step, so a pending change is handed out once, even with several
  // callers.
  if (!m_programChangePending.compare_exchange_strong(expected, 0))
    return false;
  bank = m_programChangeBank.load();
  program = m_program.load();
  channel = m_programChannel.load();
  return true;
}

void CMIDIInputHandler::MarkProgramChangeServiced()
{
  // If another program change has arrived meanwhile, the mark is left off until that one is
  // serviced too.
  if (m_programChangePending.load() == 0)
    m_programChangeServiced.store(1);
}

void CMIDIInputHandler::SetCurrentPreset(int bank, int indexInBank)
{
  m_currentBank.store(bank);
  m_currentIndexInBank.store(indexInBank);
  // A later program change without a bank select then stays in the bank of the current preset.
  m_programChangeBank.store(bank);
}

// Enters a program and bank as already sent on this channel, so that BuildProgramChangeOutMessage
// does not repeat them. Channels count from 1; others are ignored.
void CMIDIInputHandler::RecordSentProgram(int channel, int program, int bank)
{
  if (channel < 1 || channel > kChannels)
    return;
  m_programSent[channel - 1].store(program);
  m_bankSent[channel - 1].store(bank);
}
} // namespace Korva::Audio::Plugin

// What reaches the MIDI setup dialogs from outside: raw MIDI events stored
// as the plug-in's last message while "Learn" is on, texts typed into the
// fields and positions from the controls, in any order. The first byte
// picks the dialog (0 an input's control setup, 1 an output's, 2 an action
// trigger's); then records of one operation byte and its operands:
//   op 0: an event of 1 to 3 raw bytes (the size byte, then the bytes);
//   op 1: a text (a field byte, a length byte up to 24, the text);
//   op 2: a position (a field byte, a byte read as 0 to 1);
//   op 3: "Learn" on or off (one byte).
// After every operation the record keeps to its ranges (kind, channel,
// number by kind, curve), and every field's model object reads exactly
// what the record holds.

#include "FuzzCheck.h"

#include <Korva/AppEngine/PluginEditor/ControlSetup/CGUIActionTriggerSetupDialog.h>
#include <Korva/AppEngine/PluginEditor/ControlSetup/CGUIControlSetupDialog.h>
#include <Korva/AppEngine/SkinModel/TConnectCommand.h>
#include <Korva/Audio/MIDI/CMIDIEvent.h>
#include <Korva/Audio/Plugin/MIDI/CMIDIActionTriggerSetting.h>
#include <Korva/Audio/Plugin/MIDI/CMIDICCMessage.h>
#include <Korva/Audio/Plugin/MIDI/CMIDICCSetting.h>
#include <Korva/DataModel/Objects/Params/CParamInfo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {
using namespace Korva;
using Audio::Plugin::IMIDIActionTriggerSetting;
using Audio::Plugin::IMIDICCSetting;

class CNoCapture : public Core::ICapture
{
public:
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_events; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_events; }
  bool IsCapturing() const override { return false; }
  void BeginCapture() override {}
  void EndCapture() override {}

private:
  Core::CEventProvider m_events;
};

class CReader
{
public:
  CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool HasMore() const { return m_at < m_size; }
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  std::string Text(size_t length)
  {
    const size_t taken = std::min(length, m_size - std::min(m_at, m_size));
    std::string text(reinterpret_cast<const char*>(m_data + m_at), taken);
    m_at += taken;
    return text;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

DataModel::ICaptureParam* Field(AppEngine::CSkinModel& model, const char* id)
{
  return AppEngine::GetTypedObject<DataModel::ICaptureParam>(model.GetObjects(), id, false);
}

// One operation on the dialog's model; learn is the "learn" field.
void Apply(CReader& input, AppEngine::CSkinModel& model, const std::vector<const char*>& fields,
           Audio::Plugin::CMIDICCMessage& message)
{
  switch (input.Byte() % 4)
  {
  case 0: {
    Audio::MIDI::CMIDIEvent event;
    const int size = 1 + input.Byte() % 3;
    for (int i = 0; i < size; ++i)
      event.GetWritableData()[i] = input.Byte();
    event.SetSize(size);
    message.SetEvent(event, /*force=*/true);
    break;
  }
  case 1: {
    DataModel::ICaptureParam* field = Field(model, fields[input.Byte() % fields.size()]);
    const std::string text = input.Text(input.Byte() % 25);
    if (field != nullptr)
      field->SetValueFromText(text.c_str());
    break;
  }
  case 2: {
    DataModel::ICaptureParam* field = Field(model, fields[input.Byte() % fields.size()]);
    const double position = input.Byte() / 255.0;
    if (field != nullptr)
    {
      const auto& info = field->GetInfo();
      field->SetValue(std::round(info.GetMin() + position * (info.GetMax() - info.GetMin())));
    }
    break;
  }
  default:
    if (DataModel::ICaptureParam* learn = Field(model, "learn"); learn != nullptr)
      learn->SetValue(input.Byte() & 1);
    break;
  }
}

double Read(AppEngine::CSkinModel& model, const char* id)
{
  DataModel::ICaptureParam* field = Field(model, id);
  KORVA_FUZZ_CHECK(field != nullptr);
  return field->GetValue();
}

void CheckControlSetting(const IMIDICCSetting& setting, AppEngine::CSkinModel& model, bool output)
{
  const int type = setting.GetType();
  KORVA_FUZZ_CHECK(type >= 0 && type < IMIDICCSetting::kTypeCount);
  KORVA_FUZZ_CHECK(setting.GetNumber() >= 0 && setting.GetNumber() <= Audio::Plugin::GetMIDICCNumberLimit(setting.GetType()));
  KORVA_FUZZ_CHECK(setting.GetChannel() >= 0 && setting.GetChannel() <= 16);
  KORVA_FUZZ_CHECK(setting.GetCurve() >= 0 && setting.GetCurve() <= 12);
  KORVA_FUZZ_CHECK(Read(model, "type") == type);
  KORVA_FUZZ_CHECK(Read(model, "channel") == setting.GetChannel());
  KORVA_FUZZ_CHECK(Read(model, "number") == setting.GetNumber());
  KORVA_FUZZ_CHECK(Read(model, "curve") == setting.GetCurve());
  KORVA_FUZZ_CHECK(Read(model, "midiEnabled") == (setting.IsMIDIEnabled() ? 1.0 : 0.0));
  KORVA_FUZZ_CHECK(Read(model, "min") == setting.GetMin());
  KORVA_FUZZ_CHECK(Read(model, "max") == setting.GetMax());
  if (output)
    KORVA_FUZZ_CHECK(Read(model, "automationEnabled") == (setting.IsAutomationEnabled() ? 1.0 : 0.0));
}

void CheckTrigger(const IMIDIActionTriggerSetting& setting, AppEngine::CSkinModel& model)
{
  KORVA_FUZZ_CHECK(setting.GetType() == IMIDIActionTriggerSetting::kCC ||
                   setting.GetType() == IMIDIActionTriggerSetting::kNoteOn);
  KORVA_FUZZ_CHECK(setting.GetNumber() >= 0 && setting.GetNumber() <= 127);
  KORVA_FUZZ_CHECK(setting.GetChannel() >= 0 && setting.GetChannel() <= 16);
  KORVA_FUZZ_CHECK(Read(model, "type") == static_cast<double>(setting.GetType()));
  KORVA_FUZZ_CHECK(Read(model, "channel") == setting.GetChannel());
  KORVA_FUZZ_CHECK(Read(model, "number") == setting.GetNumber());
  KORVA_FUZZ_CHECK(Read(model, "midiEnabled") == (setting.IsMIDIEnabled() ? 1.0 : 0.0));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CReader input(data, size);
  const int kind = input.Byte() % 3;
  Audio::Plugin::CMIDICCMessage message;
  CNoCapture capture;
  constexpr int kMaxOperations = 256;
  if (kind < 2)
  {
    DataModel::Objects::CParamInfo parameter(DataModel::Objects::kReal, "Level", "dB");
    parameter.SetMin(-60.0);
    parameter.SetMax(12.0);
    Audio::Plugin::CInputMIDICCSetting setting;
    Audio::Plugin::CGUIControlSetupDialog dialog(setting, message, parameter, capture, kind == 1);
    const std::vector<const char*> fields = {"midiEnabled", "type", "channel", "number", "curve", "min", "max",
                                             kind == 1 ? "automationEnabled" : "learn"};
    for (int operation = 0; operation < kMaxOperations && input.HasMore(); ++operation)
    {
      Apply(input, dialog.GetModel(), fields, message);
      CheckControlSetting(setting, dialog.GetModel(), kind == 1);
    }
    return 0;
  }
  Audio::Plugin::CMIDIActionTriggerSetting setting;
  Audio::Plugin::CGUIActionTriggerSetupDialog dialog(setting, message, "Next Preset", capture);
  const std::vector<const char*> fields = {"midiEnabled", "type", "channel", "number"};
  for (int operation = 0; operation < kMaxOperations && input.HasMore(); ++operation)
  {
    Apply(input, dialog.GetModel(), fields, message);
    CheckTrigger(setting, dialog.GetModel());
  }
  return 0;
}

// The saved forms of the MIDI CC settings and action triggers, as plug-in
// states, presets and "global.pref" carry them: an XML element read into an
// input setting, an output setting and a trigger. Whatever they read keeps
// every channel and number inside the tables the MIDI handling indexes, and
// what they write back reads back into the same record, written the same.

#include "FuzzCheck.h"

#include "Korva/Audio/Plugin/MIDI/CMIDIActionTriggerSetting.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCSetting.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <cstdint>
#include <string>

namespace {

using namespace Korva::Audio::Plugin;
using Korva::Serialization::CXmlDataObject;
using Korva::Serialization::ISerializable;

std::string Written(const ISerializable& record)
{
  CXmlDataObject document("Root", 0);
  KORVA_FUZZ_CHECK(record.SerializeTo(document));
  char* text = nullptr;
  KORVA_FUZZ_CHECK(document.SaveToString(text));
  std::string result(text);
  delete[] text;
  return result;
}

bool ReadBack(ISerializable& record, const std::string& text)
{
  CXmlDataObject document("Root", 0);
  KORVA_FUZZ_CHECK(document.LoadFromString(text.data(), text.size()));
  return record.DeSerializeFrom(document);
}

void CheckSetting(const IMIDICCSetting& setting)
{
  KORVA_FUZZ_CHECK(setting.GetChannel() >= 0 && setting.GetChannel() <= 16);
  KORVA_FUZZ_CHECK(setting.GetNumber() >= 0 && setting.GetNumber() <= GetMIDICCNumberLimit(setting.GetType()));
  KORVA_FUZZ_CHECK(setting.GetType() >= 0 && setting.GetType() < IMIDICCSetting::kTypeCount);
  KORVA_FUZZ_CHECK(setting.GetCurve() >= 0 && setting.GetCurve() <= 12);
}

template <class Setting>
void RoundTrip(const CXmlDataObject& input)
{
  Setting setting;
  setting.DeSerializeFrom(input);
  CheckSetting(setting);
  const std::string first = Written(setting);
  Setting again;
  // A written record holds every key: reading it succeeds.
  KORVA_FUZZ_CHECK(ReadBack(again, first));
  CheckSetting(again);
  KORVA_FUZZ_CHECK(Written(again) == first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CXmlDataObject input("Root", 0);
  if (!input.LoadFromString(reinterpret_cast<const char*>(data), size))
    return 0;
  RoundTrip<CInputMIDICCSetting>(input);
  RoundTrip<CMIDICCSetting>(input);

  CMIDIActionTriggerSetting trigger;
  trigger.DeSerializeFrom(input);
  KORVA_FUZZ_CHECK(trigger.GetChannel() >= 0 && trigger.GetChannel() <= 16);
  KORVA_FUZZ_CHECK(trigger.GetNumber() >= 0 && trigger.GetNumber() <= 127);
  const std::string first = Written(trigger);
  CMIDIActionTriggerSetting again;
  KORVA_FUZZ_CHECK(ReadBack(again, first));
  KORVA_FUZZ_CHECK(Written(again) == first);
  return 0;
}

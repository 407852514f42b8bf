// The standalone's setup file ("audio-midi-setup.xml") as a user's disk may
// hold it: whatever document loads is read by an engine without devices, and
// then every setting the file can reach is in its range, and what the engine
// writes back reads into a fresh engine that writes the same document.

#include "FuzzCheck.h"

#include "Common/KorvaExt/StandAlonePlugin/Engine/FakeDeviceSystems.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {
using KorvaExt::StandAlonePlugin::CAudioMIDIEngine;

// Drops every message, so odd input does not flood the fuzzer's output. One instance serves both
// engines and, declared before them, outlives them.
class CQuietLog : public Korva::Core::IMessageLog
{
public:
  void AddMessage(int, const char*, unsigned) override {}
};

std::string Save(CAudioMIDIEngine& engine)
{
  Korva::Serialization::CXmlDataObject document("Config", 0);
  KORVA_FUZZ_CHECK(engine.WriteSetup(document));
  char* text = nullptr;
  KORVA_FUZZ_CHECK(document.SaveToString(text));
  // The text is an array the caller must free, so it is copied first; a null one becomes an empty
  // string, and delete[] accepts null.
  std::string saved = text != nullptr ? text : "";
  delete[] text;
  return saved;
}

// Bounds are inclusive. A NaN sample rate fails as well, because comparisons with NaN are false.
void CheckRanges(CAudioMIDIEngine& engine)
{
  KORVA_FUZZ_CHECK(engine.GetBufferSize() >= 16 && engine.GetBufferSize() <= 8192);
  KORVA_FUZZ_CHECK(engine.GetSampleRate() >= 8000.0 && engine.GetSampleRate() <= 768000.0);
  const auto transport = engine.GetIOCallback().GetTransport();
  KORVA_FUZZ_CHECK(std::isfinite(transport.tempo) && transport.tempo >= 1.0 && transport.tempo <= 999.999);
  KORVA_FUZZ_CHECK(transport.numerator >= 1 && transport.numerator <= 64);
  KORVA_FUZZ_CHECK(transport.denominator >= 1 && transport.denominator <= 64);
  KORVA_FUZZ_CHECK(engine.GetMIDIInputsMode() >= 0 && engine.GetMIDIInputsMode() <= 2);
  KORVA_FUZZ_CHECK(engine.GetMIDIOutputsMode() >= 0 && engine.GetMIDIOutputsMode() <= 2);
}

// Both engines get these same devices, so a difference between their saved texts cannot come from
// the device list. One name contains a semicolon and "X" begins "X Pro", which tests how names are
// separated and matched.
void Configure(Korva::Testing::CFakeMIDISystem& midi)
{
  midi.AddDevice("A;B", true, true);
  midi.AddDevice("X", true, false);
  midi.AddDevice("X Pro", false, true);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Korva::Serialization::CXmlDataObject document("Config", 0);
  if (!document.LoadFromString(reinterpret_cast<const char*>(data), size))
    return 0;
  Korva::Testing::CFakeAudioSystem audio;
  Korva::Testing::CFakeMIDISystem midi;
  Configure(midi);
  CQuietLog log;
  CAudioMIDIEngine engine(audio, midi, &log);
  engine.InitializeDevices();
  // No result is looked at here: whatever the document held, the engine must end up within the
  // ranges.
  engine.ReadSetup(document);
  CheckRanges(engine);
  const std::string saved = Save(engine);

  // Fresh fake systems keep the first engine's state from reaching the second; only the saved text
  // passes between them.
  Korva::Testing::CFakeAudioSystem otherAudio;
  Korva::Testing::CFakeMIDISystem otherMidi;
  Configure(otherMidi);
  CAudioMIDIEngine reader(otherAudio, otherMidi, &log);
  reader.InitializeDevices();
  Korva::Serialization::CXmlDataObject again("Config", 0);
  KORVA_FUZZ_CHECK(again.LoadFromString(saved.c_str(), saved.size()));
  reader.ReadSetup(again);
  // The reference is the first engine's output, not the fuzzed input, which may hold values the
  // engine does not keep.
  KORVA_FUZZ_CHECK(Save(reader) == saved);
  return 0;
}

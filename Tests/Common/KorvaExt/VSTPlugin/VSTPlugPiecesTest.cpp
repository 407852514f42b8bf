// The effect's pieces that stand alone: the answer tables, the host events'
// conversion, the transport over the host's time record and the choice of
// the core's I/O configuration.

#include "Korva/Audio/DSP/Composites/CIOConfiguration.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/MIDI/BlockEventCapacity.h"
#include "KorvaExt/VSTPlugin/CVSTEventsReader.h"
#include "KorvaExt/VSTPlugin/CVSTTransportInfo.h"
#include "KorvaExt/VSTPlugin/VSTChannelConfiguration.h"
#include "KorvaExt/VSTPlugin/VSTPlugTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace KorvaExt::VSTPlugin {
namespace {

// The digits fill the thousands, hundreds, tens and ones in turn and the dots are passed over:
// "2.7.1" gives 2710 and "2.79.1" gives 2791. Missing places are 0, so "3" gives 3000. Different
// texts can meet in one number, as "2.05" and "2.0.5" do at 2050. Empty and null text give 0.
TEST(VSTPlugTablesTest, VersionTextsBecomeVendorVersions)
{
  const struct
  {
    const char* text;
    int32_t version;
  } cases[] = {{"2.79", 2790}, {"2.7", 2700}, {"2.7.1", 2710}, {"2.05", 2050}, {"2.79.1", 2791},
               {"3", 3000},    {"2.0.5", 2050}, {"", 0},       {nullptr, 0}};
  // Streaming a null char pointer is undefined, so the message replaces it with a word.
  for (const auto& c : cases)
    EXPECT_EQ(ParseVersionNumber(c.text), c.version) << (c.text != nullptr ? c.text : "null");
}

TEST(VSTPlugTablesTest, CategoriesAndCanDoAnswers)
{
  // The argument is not VST2's own category number: 1 maps to the synth category, which VST2
  // numbers 2. Values outside the table, such as -1 and 15, give the unknown category.
  EXPECT_EQ(MapPlugCategory(1), VST2::kPlugCategSynth);
  EXPECT_EQ(MapPlugCategory(14), VST2::kPlugCategUnknown);
  EXPECT_EQ(MapPlugCategory(8), VST2::kPlugCategRoomFx);
  EXPECT_EQ(MapPlugCategory(12), VST2::kPlugCategGenerator);
  EXPECT_EQ(MapPlugCategory(-1), VST2::kPlugCategUnknown);
  EXPECT_EQ(MapPlugCategory(15), VST2::kPlugCategUnknown);

  // The constant does not fit a positive int32_t, so it goes through an unsigned literal and ends
  // up negative, -1091633152. A caller that only tests for an answer above 0 would miss it.
  const int32_t cockos = static_cast<int32_t>(0xbeef0000u);
  // The editor flag matters for one text here, hasCockosViewAsConfig, which gives 0 without an
  // editor. Unknown and null texts give 0 even with one.
  const struct
  {
    const char* text;
    bool editor;
    int32_t answer;
  } cases[] = {{"bypass", false, 1},
               {"receiveVstTimeInfo", false, 1},
               {"sendVstMidiEvent", false, 1},
               {"sendVstTimeInfo", false, 0},
               {"hasCockosExtensions", false, cockos},
               {"hasVantrelExtensions", false, GetExtensionMagic()},
               {"hasCockosViewAsConfig", false, 0},
               {"hasCockosViewAsConfig", true, cockos},
               {"something else", true, 0},
               {nullptr, true, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(AnswerCanDo(c.text, c.editor), c.answer) << (c.text != nullptr ? c.text : "null");
}

// Host events as a host lays them out: one block of pointers to records.
struct SHostEvents
{
  std::vector<VST2::VstMidiEvent> midi;
  std::vector<VST2::VstMidiSysexEvent> sysEx;
  // Points into midi and sysEx. Growing either vector afterwards could move its records, so the
  // tests fill the records first and collect the addresses last.
  std::vector<VST2::VstEvent*> pointers;
  std::vector<char> block;

  // The result lies inside block, so it is valid until the next Build or the end of this object.
  // The block is sized for the header plus one pointer per event, since the record has a variable
  // length.
  VST2::VstEvents* Build()
  {
    block.assign(sizeof(VST2::VstEvents) + pointers.size() * sizeof(VST2::VstEvent*), 0);
    auto* events = reinterpret_cast<VST2::VstEvents*>(block.data());
    events->numEvents = static_cast<int32_t>(pointers.size());
    for (size_t i = 0; i < pointers.size(); ++i)
      VST2::EventList(*events)[i] = pointers[i];
    return events;
  }
};

VST2::VstMidiEvent Note(int delta, int key)
{
  VST2::VstMidiEvent event{};
  event.type = VST2::kVstMidiType;
  event.byteSize = sizeof(event);
  event.deltaFrames = delta;
  event.midiData[0] = static_cast<char>(0x90);
  // Masked to seven bits, so a caller may pass a running index: 130 becomes key 2. A data byte
  // with its top bit set would be a status byte in MIDI.
  event.midiData[1] = static_cast<char>(key & 0x7f);
  event.midiData[2] = 100;
  return event;
}

// Stores the address of the bytes and does not copy them, so the vector passed in must live until
// the reader has run. The const_cast is there only because the VST2 field is a plain char pointer.
VST2::VstMidiSysexEvent SysEx(int delta, const std::vector<unsigned char>& bytes)
{
  VST2::VstMidiSysexEvent event{};
  event.type = VST2::kVstSysExType;
  event.byteSize = sizeof(event);
  event.deltaFrames = delta;
  event.dumpBytes = static_cast<int32_t>(bytes.size());
  event.sysexDump = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes.data()));
  return event;
}

class CCountingSink : public IVSTShortMessageSink
{
public:
  // Keeps the key alone, which is enough to tell which notes overflowed and in what order.
  void OnShortMessage(const Korva::Audio::MIDI::CMIDIEvent& event) override { keys.push_back(event.GetData()[1]); }
  std::vector<int> keys;
};

// The room starts at the fewest a block is given and grows to what the
// preparation reserves; what does not fit goes to the sink.
TEST(CVSTEventsReaderTest, StoresWhatItsRoomHoldsAndHandsTheRestToTheSink)
{
  // With 0 reserved the room stays at kFewestBlockEvents; a reservation can raise it but not push
  // it below that.
  for (const int reserved : {0, 2048})
  {
    CVSTEventsReader reader;
    reader.Reserve(reserved);
    const int room = std::max(reserved, Korva::Audio::MIDI::kFewestBlockEvents);
    ASSERT_EQ(reader.GetCapacity(), room);
    SHostEvents host;
    host.midi.reserve(static_cast<size_t>(room) + 2);
    // Two notes more than the room holds. Keys run modulo 128, so with a room of 2048 the last
    // stored note has key 127 and the sink gets keys 0 and 1.
    for (int i = 0; i < room + 2; ++i)
      host.midi.push_back(Note(i % 64, i % 128));
    for (auto& event : host.midi)
      host.pointers.push_back(reinterpret_cast<VST2::VstEvent*>(&event));
    CCountingSink sink;
    reader.Read(host.Build(), &sink);
    ASSERT_EQ(reader.GetEvents().GetSize(), room);
    EXPECT_EQ(reader.GetEvents()[room - 1].GetData()[1], (room - 1) % 128);
    EXPECT_EQ(sink.keys, (std::vector<int>{room % 128, (room + 1) % 128}));
    // A note that the sink takes still counts as dropped, so the two numbers go together: two keys
    // in the sink, two in the count.
    EXPECT_EQ(reader.GetDroppedCount(), 2) << "kept from the core's input, so counted";
    reader.Clear();
    EXPECT_EQ(reader.GetEvents().GetSize(), 0);
    EXPECT_EQ(reader.GetCapacity(), room) << "the room stays";
  }
}

TEST(CVSTEventsReaderTest, SysExSpreadOverHostEventsJoinsWithoutZeroBytes)
{
  // One message in two host events: F0 7D 01 02 03 | 04 05 F7.
  const std::vector<unsigned char> first{0xF0, 0x7D, 0x01, 0x02, 0x03};
  const std::vector<unsigned char> second{0x04, 0x05, 0xF7};
  const std::vector<unsigned char> empty;
  SHostEvents host;
  host.sysEx = {SysEx(3, first), SysEx(3, second), SysEx(3, empty)};
  // An event with a null dump and, further down, a null event pointer: both are skipped without a
  // piece and without counting as dropped.
  host.sysEx[2].sysexDump = nullptr;
  for (auto& event : host.sysEx)
    host.pointers.push_back(reinterpret_cast<VST2::VstEvent*>(&event));
  host.pointers.push_back(nullptr);
  CVSTEventsReader reader;
  reader.Read(host.Build(), nullptr);
  std::vector<unsigned char> joined;
  for (int i = 0; i < reader.GetEvents().GetSize(); ++i)
  {
    const auto& piece = reader.GetEvents()[i];
    EXPECT_EQ(piece.GetTime(), 3.0);
    // Only GetSize bytes are taken from each piece. Were a short piece padded to four bytes, the
    // padding would show up as zeros inside the joined message.
    joined.insert(joined.end(), piece.GetData(), piece.GetData() + piece.GetSize());
  }
  EXPECT_EQ(joined, (std::vector<unsigned char>{0xF0, 0x7D, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF7}));
  // A piece does not reach across host events: eight bytes would fit in two pieces of four, but
  // the split after the fifth byte makes three.
  EXPECT_EQ(reader.GetEvents().GetSize(), 3); // 4 + 1, then 3 bytes
  EXPECT_EQ(reader.GetDroppedCount(), 0);
}

// A dump that finds room for only its first pieces is cut: one event lost.
TEST(CVSTEventsReaderTest, ADumpWithoutRoomForAllItsPiecesIsDroppedWholeAndCountedOnce)
{
  CVSTEventsReader reader;
  const int room = reader.GetCapacity();
  // Ten bytes need three pieces (4 + 4 + 2), while the notes below leave only one free place.
  const std::vector<unsigned char> dump{0xF0, 0x7D, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xF7};
  SHostEvents host;
  host.midi.reserve(static_cast<size_t>(room) - 1);
  for (int i = 0; i < room - 1; ++i)
    host.midi.push_back(Note(0, i));
  host.sysEx = {SysEx(1, dump), SysEx(2, dump)};
  for (auto& event : host.midi)
    host.pointers.push_back(reinterpret_cast<VST2::VstEvent*>(&event));
  for (auto& event : host.sysEx)
    host.pointers.push_back(reinterpret_cast<VST2::VstEvent*>(&event));
  reader.Read(host.Build(), nullptr);
  // Neither dump reaches the plug-in cut short: both are dropped whole.
  EXPECT_EQ(reader.GetEvents().GetSize(), room - 1);
  // Whole dumps are counted and not their pieces, so two lost dumps of three pieces each give 2.
  // The size check above shows that no first piece stays behind in the list.
  EXPECT_EQ(reader.GetDroppedCount(), 2) << "one with too little room, one with none";
}

// A host whose time record the test fills; counts the requests.
struct STimeHost
{
  // Static because the host callback is a plain function with no object of its own. The state
  // therefore carries over from test to test, and each use starts with Reset.
  static inline VST2::VstTimeInfo info{};
  static inline bool answers = true;
  static inline std::atomic<int> requests{0};
  static intptr_t Callback(VST2::AEffect*, int32_t opcode, int32_t, intptr_t value, void*, float)
  {
    if (opcode != VST2::audioMasterGetTime)
      return 0;
    // Checked on every request, so a transport that asks for other fields fails in any test that
    // goes through this host.
    EXPECT_EQ(value, CVSTTransportInfo::kRequestedFlags);
    ++requests;
    // The record's address is the answer itself; 0 is how a host says that it has no time to give.
    return answers ? reinterpret_cast<intptr_t>(&info) : 0;
  }
  static void Reset(bool answer)
  {
    info = VST2::VstTimeInfo{};
    answers = answer;
    requests = 0;
  }
};

TEST(CVSTTransportInfoTest, AsksOncePerBlockAndOnlyWhenAsked)
{
  STimeHost::Reset(true);
  {
    // Built and destroyed without a question, so the host must not have been asked at all.
    CVSTTransportInfo unused(nullptr, &STimeHost::Callback);
  }
  EXPECT_EQ(STimeHost::requests, 0);

  STimeHost::info.tempo = 120.0;
  STimeHost::info.flags = VST2::kVstTransportPlaying;
  CVSTTransportInfo transport(nullptr, &STimeHost::Callback);
  std::vector<std::thread> threads;
  // Four threads with 100 reads each race for the first request. The single count checked below
  // shows that one thread asks and the others share its answer.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&transport] {
      for (int i = 0; i < 100; ++i)
        (void)transport.IsPlaying();
    });
  for (auto& thread : threads)
    thread.join();
  EXPECT_TRUE(transport.IsPlaying());
  EXPECT_EQ(transport.GetTempo(), 0.0) << "tempo without kVstTempoValid";
  (void)transport.GetSMPTEOffset();
  (void)transport.GetLoopEnd();
  EXPECT_EQ(STimeHost::requests, 1);

  // A refusal is remembered too: three getters fall back to 0 or false, yet the host is asked once
  // and not once per getter.
  STimeHost::Reset(false);
  CVSTTransportInfo silent(nullptr, &STimeHost::Callback);
  EXPECT_EQ(silent.GetTempo(), 0.0);
  EXPECT_FALSE(silent.IsPlaying());
  EXPECT_EQ(silent.GetSamplePosition(), 0);
  EXPECT_EQ(STimeHost::requests, 1);
}

TEST(CVSTTransportInfoTest, ReadsTheHostRecord)
{
  const struct
  {
    double samplePos;
    int64_t rounded;
  } positions[] = {{2.5, 3}, {-2.5, -3}, {1.49, 1}, {-0.4, 0}, {1e300, 0}};
  // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. A position such as 1e300 does
  // not fit int64_t and gives 0.
  for (const auto& c : positions)
  {
    STimeHost::Reset(true);
    STimeHost::info.samplePos = c.samplePos;
    EXPECT_EQ(CVSTTransportInfo(nullptr, &STimeHost::Callback).GetSamplePosition(), c.rounded) << c.samplePos;
  }

  STimeHost::Reset(true);
  STimeHost::info.samplePos = 96000.0;
  STimeHost::info.tempo = 90.0;
  STimeHost::info.smpteOffset = 40;
  STimeHost::info.smpteFrameRate = VST2::kVstSmpte30fps;
  STimeHost::info.cycleStartPos = 4.0;
  STimeHost::info.cycleEndPos = 8.0;
  STimeHost::info.flags = VST2::kVstTempoValid | VST2::kVstSmpteValid | VST2::kVstCyclePosValid;
  CVSTTransportInfo transport(nullptr, &STimeHost::Callback);
  // Reset left the sample rate at 0, so the position of 96000 cannot be turned into seconds and
  // the answer is 0.
  EXPECT_EQ(transport.GetTimeInSeconds(), 0.0) << "sample rate 0";
  EXPECT_EQ(transport.GetTempo(), 90.0);
  // VST2 counts the offset in eightieths of a frame, so 40 is half a frame.
  EXPECT_EQ(transport.GetSMPTEOffset(), 0.5);
  EXPECT_EQ(transport.GetSMPTEFrameRate(), 5);
  EXPECT_EQ(transport.GetLoopStart(), 4.0);
  EXPECT_EQ(transport.GetLoopEnd(), 8.0);
  EXPECT_EQ(transport.GetQuarterNotePosition(), 0.0) << "no kVstPpqPosValid";

  // Pairs of the host's rate and the mapped one. VST2 assigns no rate to 8, and -1 and 14 lie
  // outside its list; all three give 0.
  const int frameRates[][2] = {{4, 4}, {3, 5}, {6, 1}, {7, 1}, {8, 0}, {13, 10}, {-1, 0}, {14, 0}};
  for (const auto& rate : frameRates)
    EXPECT_EQ(CVSTTransportInfo::MapFrameRate(rate[0]), rate[1]) << rate[0];
}

// An empty list gives a description with no configurations, the case in which the choice has to
// answer -1.
Korva::Audio::DSP::CProcessInfo MakeDescription(const std::vector<std::pair<int, int>>& counts)
{
  std::vector<Korva::Audio::DSP::CIOConfiguration> configurations;
  for (const auto& [in, out] : counts)
    configurations.emplace_back(in, out);
  return Korva::Audio::DSP::CProcessInfo(static_cast<int>(configurations.size()), configurations.data(), 0);
}

TEST(VSTChannelConfigurationTest, ChoosesTheSmallestCoveringConfiguration)
{
  // A configuration qualifies only if it has at least the host's inputs and outputs. For a 2x6
  // host, 8x8 leaves eight channels over and 2x8 leaves two, so index 2 wins. A host with four
  // inputs finds nothing in a list of only 2x2 and gets -1.
  const struct
  {
    std::vector<std::pair<int, int>> configurations;
    VSTChannelCounts host;
    int chosen;
  } cases[] = {
      {{{2, 2}, {8, 8}, {2, 8}}, {2, 2}, 0},
      {{{2, 2}, {8, 8}, {2, 8}}, {2, 6}, 2},
      {{{8, 8}, {2, 8}}, {2, 6}, 1},
      {{{4, 2}, {2, 4}}, {2, 2}, 0}, // equal surplus: the earlier one
      {{{2, 2}}, {4, 2}, -1},
      {{}, {2, 2}, -1},
      {{{0, 0}}, {2, 2}, 0}, // no channels count as 2 and 2
  };
  for (const auto& c : cases)
  {
    const auto description = MakeDescription(c.configurations);
    EXPECT_EQ(ChooseIOConfiguration(description, c.host), c.chosen)
        << c.configurations.size() << " configurations, host " << c.host.inputs << "x" << c.host.outputs;
  }
}

TEST(VSTChannelConfigurationTest, PinsOfTheConfigurationAndOfTheDescription)
{
  // The description spans eight channels each way while the tested configuration uses two, which
  // leaves pins that exist but are not in use.
  const auto description = MakeDescription({{8, 8}, {2, 2}});
  const Korva::Audio::DSP::IIOConfiguration& stereo = GetIOConfiguration(description, 1);
  VST2::VstPinProperties pin{};
  ASSERT_TRUE(FillPinProperties(description, stereo, true, 0, -1, 2, pin));
  EXPECT_EQ(pin.flags, VST2::kVstPinIsActive | VST2::kVstPinIsStereo);
  EXPECT_EQ(pin.arrangementType, VST2::kSpeakerArrStereo);
  // Naming an arrangement changes the flags: the use-speaker flag takes the place of the stereo
  // pair flag that the call with -1 produced.
  ASSERT_TRUE(FillPinProperties(description, stereo, true, 1, VST2::kSpeakerArrStereo, 2, pin));
  EXPECT_EQ(pin.flags, VST2::kVstPinIsActive | VST2::kVstPinUseSpeaker);
  // A channel of the description that the configuration does not use.
  ASSERT_TRUE(FillPinProperties(description, stereo, false, 5, -1, 2, pin));
  EXPECT_EQ(pin.flags, 0);
  // Output 5 was accepted as an inactive pin because the description has eight; 8 is one past the
  // last and -1 lies before the first, so both are refused.
  EXPECT_FALSE(FillPinProperties(description, stereo, false, 8, -1, 2, pin));
  EXPECT_FALSE(FillPinProperties(description, stereo, false, -1, -1, 2, pin));
  const VST2::VstPinProperties zero{};
  // The same pin was filled by the calls before, so comparing every byte shows that a refused call
  // leaves the record zeroed and not with an earlier pin's data.
  EXPECT_EQ(std::memcmp(&pin, &zero, sizeof(pin)), 0);
  // Out of range: the description itself.
  EXPECT_EQ(&GetIOConfiguration(description, 7), &description);
  EXPECT_EQ(&GetIOConfiguration(description, -1), &description);
}

} // namespace
} // namespace KorvaExt::VSTPlugin

// The AU wrapper's pieces that stand alone: the version number, the AU
// instrument's layouts and the configuration choice, the transport, the
// MIDI output target.
#include "Korva/Audio/DSP/Composites/CBusInfo.h"
#include "Korva/Audio/DSP/Composites/CIOConfiguration.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "KorvaExt/AUPlugin/AUIOConfigurations.h"
#include "KorvaExt/AUPlugin/CAUMIDITarget.h"
#include "KorvaExt/AUPlugin/AUVersion.h"
#include "KorvaExt/AUPlugin/CAUTransportInfo.h"
#include "Products/Trellion/CTrellionVariants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KorvaExt::AUPlugin;

namespace {

// The result holds major, minor and fix in one byte each above the lowest two places. With one
// dot, the first two digits after it are split: "2.79" gives 7 and 9, hence 0x00020709, and
// "2.007" gives 0 and 0, its 7 being dropped. With two dots the parts are whole numbers, so
// "2.79.1" has 79, or 0x4F, as its minor. A fourth part is ignored, and text without digits gives
// 0.
TEST(AUVersion, VersionTextsGiveTheirComponentVersions)
{
  const struct
  {
    const char* text;
    uint32_t version;
  } cases[] = {{"2.79", 0x00020709}, {"2.7", 0x00020700}, {"2.05", 0x00020005}, {"2.007", 0x00020000},
               {"3", 0x00030000},    {"1.2.3", 0x00010203}, {"2.79.1", 0x00024F01}, {"", 0},
               {"x.y", 0x00000000},  {"1.2.3.4", 0x00010203}};
  for (const auto& c : cases)
    EXPECT_EQ(ParseAUVersionNumber(c.text), c.version) << c.text;
}

// The first channel and channel count of each output bus of a configuration.
std::vector<std::pair<int, int>> OutputBuses(const Korva::Audio::DSP::IIOConfiguration& configuration)
{
  std::vector<std::pair<int, int>> buses;
  const auto& list = configuration.GetOutputBusesInfo();
  for (int b = 0; b < list.GetCount(); ++b)
    buses.emplace_back(list.GetAt(b)->GetFirstChannel(), list.GetAt(b)->GetChannelsCount());
  return buses;
}

// The AU instrument keeps the 17 layouts of the plain instrument at the same indices and adds its
// own two at 17 and 18, which makes 19.
TEST(CTrellionAUSynth, OffersTheInstrumentLayoutsAndTwoMoreMultiOutputs)
{
  PluginsFilters::CTrellionAUSynth synth;
  PluginsFilters::CTrellionSynth instrument;
  const auto& info = synth.GetProcessInfo();
  ASSERT_EQ(info.GetIOConfigurations().GetCount(), 19);
  EXPECT_EQ(info.GetDefaultIOConfigurationIndex(), 1);
  // A second, temporary instance returns the same address, so the process info is shared between
  // instances and outlives them.
  EXPECT_EQ(&info, &PluginsFilters::CTrellionAUSynth().GetProcessInfo());
  // Index for index, because a selected layout is identified by its index alone.
  for (int c = 0; c < 17; ++c)
  {
    const auto& ours = *info.GetIOConfigurations().GetAt(c);
    const auto& theirs = *instrument.GetProcessInfo().GetIOConfigurations().GetAt(c);
    EXPECT_EQ(ours.GetInputsInfo().GetCount(), theirs.GetInputsInfo().GetCount()) << c;
    EXPECT_EQ(ours.GetOutputsInfo().GetCount(), theirs.GetOutputsInfo().GetCount()) << c;
    EXPECT_EQ(OutputBuses(ours), OutputBuses(theirs)) << c;
  }
  using Buses = std::vector<std::pair<int, int>>;
  EXPECT_EQ(OutputBuses(*info.GetIOConfigurations().GetAt(1)),
            (Buses{{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 2}}));
  // Layout 2 also ends at channel 15, but with a mono bus there in place of the stereo pair of
  // layout 1.
  EXPECT_EQ(OutputBuses(*info.GetIOConfigurations().GetAt(2)).back(), (std::pair{15, 1}));
  EXPECT_EQ(OutputBuses(*info.GetIOConfigurations().GetAt(17)),
            (Buses{{0, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}));
  EXPECT_EQ(OutputBuses(*info.GetIOConfigurations().GetAt(18)),
            (Buses{{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 1}, {9, 1}, {10, 1}, {11, 1}}));
  // Four stereo and four mono buses: 4 * 2 + 4 * 1 = 12 channels.
  EXPECT_EQ(info.GetIOConfigurations().GetAt(18)->GetOutputsInfo().GetCount(), 12);
  // Bus 0 is the main output, so the bus at index 3 is the third auxiliary.
  EXPECT_STREQ(info.GetIOConfigurations().GetAt(18)->GetOutputBusesInfo().GetAt(3)->GetName(), "TR Aux 3");
}

TEST(AUIOConfigurations, SelectionScoresMainBusesThenBusCountsThenFurtherBuses)
{
  PluginsFilters::CTrellionAUSynth synth;
  const auto& info = synth.GetProcessInfo();
  const std::vector<int> eightStereo(8, 2);
  const struct
  {
    // Channel count of each input element and, below, of each output element; the main bus comes
    // first.
    std::vector<int> inputs;
    std::vector<int> outputs;
    bool exact;
    // Index of the chosen layout, or -1 when none is acceptable.
    int expected;
  } cases[] = {
      // Stereo in, eight stereo buses out: the default "Multi Out".
      {{2}, eightStereo, true, 1},
      // Stereo main with seven mono auxiliaries.
      {{2}, {2, 1, 1, 1, 1, 1, 1, 1}, true, 17},
      {{2}, {2, 2, 2, 2, 1, 1, 1, 1}, true, 18},
      // Plain stereo on one output element: "Stereo" scores the bus count.
      {{2}, {2}, true, 10},
      // Mono to stereo.
      {{1}, {2}, true, 8},
      // Six stereo buses and two mono: layouts 1 and 18 both match five
      // further buses; the lower index wins the tie.
      {{2}, {2, 2, 2, 2, 2, 2, 1, 1}, false, 1},
      // Without a channel list nothing but an exact match is taken.
      {{2}, {2, 2, 2, 2, 2, 2, 1, 1}, true, -1},
      {{3}, {5}, true, -1},
  };
  // In the tied case, layout 1 agrees with the request on further buses 1 to 5, and layout 18 on
  // buses 1 to 3, 6 and 7: five each, so index 1 wins. The same request with exact set gives -1,
  // since both also have buses that differ.
  for (const auto& c : cases)
    EXPECT_EQ(SelectIOConfiguration(info, {c.inputs, c.outputs}, c.exact), c.expected)
        << c.inputs.size() << " in, " << c.outputs.size() << " out elements";
  // This request, with no input elements at all, is answered by a thrown status, not by -1, so a
  // caller has to be ready for both.
  EXPECT_THROW(SelectIOConfiguration(info, {{}, {2}}, false), AU::OSStatus);
}

// An empty list stands for "nothing to publish" and occurs here only for a music device with a
// single layout and no extra mono entry. The same layout offered as a music effect does give a
// list.
TEST(AUIOConfigurations, ChannelListIsPublishedUnlessAMusicDeviceHasOneLayout)
{
  using Korva::Audio::DSP::CIOConfiguration;
  using Korva::Audio::DSP::CProcessInfo;
  const CIOConfiguration single[] = {CIOConfiguration(0, 2, "Out")};
  const CProcessInfo one(1, single, 0);
  EXPECT_TRUE(MakeChannelList(one, AU::kAudioUnitType_MusicDevice, false).empty());
  const auto effect = MakeChannelList(one, AU::kAudioUnitType_MusicEffect, false);
  ASSERT_EQ(effect.size(), 1u);
  EXPECT_EQ(effect[0].inChannels, 2); // completed from the outputs
  EXPECT_EQ(effect[0].outChannels, 2);
  // The last argument appends a mono in, mono out entry, which also makes the list of a
  // single-layout music device worth publishing.
  const auto withMono = MakeChannelList(one, AU::kAudioUnitType_MusicDevice, true);
  ASSERT_EQ(withMono.size(), 2u);
  EXPECT_EQ(withMono[1].inChannels, 1);
  EXPECT_EQ(withMono[1].outChannels, 1);

  PluginsFilters::CTrellionAUSynth synth;
  const auto list = MakeChannelList(synth.GetProcessInfo(), AU::kAudioUnitType_MusicDevice, false);
  // One entry per layout, in layout order, so list[c] describes configuration c.
  ASSERT_EQ(list.size(), 19u);
  EXPECT_EQ(list[1].inChannels, 2);
  EXPECT_EQ(list[1].outChannels, 2); // bus 0 of the multi-output layout
  EXPECT_EQ(list[16].outChannels, 8);
}

TEST(AUIOConfigurations, HostChannelsCountOnlyBusesThatExistAsElements)
{
  PluginsFilters::CTrellionAUSynth synth;
  const auto& info = synth.GetProcessInfo();
  // The arguments after the info are the layout index and the numbers of input and output
  // elements. Layout 1 has eight stereo buses: with 8 elements they give 16 channels, with 3
  // elements only 6. An index of -1, meaning no layout, gives 0.
  EXPECT_EQ(CountHostChannels(info, 1, 1, 8).outputs, 16);
  EXPECT_EQ(CountHostChannels(info, 1, 1, 3).outputs, 6);
  EXPECT_EQ(CountHostChannels(info, 1, 1, 3).inputs, 2);
  EXPECT_EQ(CountHostChannels(info, -1, 1, 8).outputs, 0);
}

// ---- Transport ----

struct SFakeHost
{
  // Counters showing how often the transport asked the host. The musical-time callback has none.
  int beatCalls = 0;
  int transportCalls = 0;
  // This and the sample position below lie exactly between two whole numbers. Rounding half to
  // even would give 6 and 1000, so the expected 7 and 1001 tell the two ways of rounding apart.
  float numerator = 6.5f;
  double sample = 1000.5;
  // Returned by all three callbacks, so one assignment makes them all fail.
  AU::OSStatus answer = AU::noErr;

  static AU::OSStatus Beat(void* user, double* beat, double* tempo)
  {
    // The callbacks are static, as the host interface takes plain functions; the instance comes
    // back through the user pointer.
    auto& host = *static_cast<SFakeHost*>(user);
    ++host.beatCalls;
    *beat = 12.0;
    *tempo = 90.0;
    // The values are written even when the answer is an error, so a reader that ignored the status
    // would show 12 and 90 where the failure test expects 0.
    return host.answer;
  }
  // The first result, the unnamed one, is left unwritten.
  static AU::OSStatus Musical(void* user, uint32_t*, float* numerator, uint32_t* denominator, double* downBeat)
  {
    auto& host = *static_cast<SFakeHost*>(user);
    *numerator = host.numerator;
    *denominator = 8;
    *downBeat = 8.0;
    return host.answer;
  }
  static AU::OSStatus Transport(void* user, bool* playing, bool* changed, double* sample, bool* cycling,
                                double* start, double* end)
  {
    auto& host = *static_cast<SFakeHost*>(user);
    ++host.transportCalls;
    *playing = true;
    *changed = false;
    *sample = host.sample;
    *cycling = true;
    *start = 4.0;
    *end = 8.0;
    return host.answer;
  }
};

// Host values come in groups, one per callback. The first getter of a group makes the call and the
// others reuse its results, so the counters must stay at 1 however many values are read.
TEST(CAUTransportInfo, AsksEachGroupOnceAndOnlyWhenAsked)
{
  SFakeHost fake;
  AU::HostCallbackInfo host;
  host.hostUserData = &fake;
  host.beatAndTempoProc = &SFakeHost::Beat;
  host.musicalTimeLocationProc = &SFakeHost::Musical;
  host.transportStateProc = &SFakeHost::Transport;
  AU::AudioTimeStamp time;
  CAUTransportInfo transport(host, time, 48000.0);
  // Construction alone asks the host nothing.
  EXPECT_EQ(fake.beatCalls, 0);
  EXPECT_EQ(transport.GetTempo(), 90.0);
  EXPECT_EQ(transport.GetQuarterNotePosition(), 12.0);
  EXPECT_EQ(fake.beatCalls, 1);
  // Reading tempo and position has not touched the transport group.
  EXPECT_EQ(fake.transportCalls, 0);
  EXPECT_TRUE(transport.IsPlaying());
  EXPECT_FALSE(transport.IsRecording()); // only the older callback
  EXPECT_EQ(transport.GetSamplePosition(), 1001);
  // Seconds come from the unrounded position, 1000.5, although GetSamplePosition has just returned
  // 1001.
  EXPECT_DOUBLE_EQ(transport.GetTimeInSeconds(), 1000.5 / 48000.0);
  EXPECT_EQ(transport.GetLoopEnd(), 8.0);
  // Playing state, sample position, time and loop end were all served by this one call.
  EXPECT_EQ(fake.transportCalls, 1);
  EXPECT_EQ(transport.GetTimeSignatureNumerator(), 7);
  EXPECT_EQ(transport.GetTimeSignatureDenominator(), 8);
  EXPECT_EQ(transport.GetBarStartPosition(), 8.0);
}

TEST(CAUTransportInfo, MissingOrFailingCallbacksAnswerZeroButTheTimeCodeFollowsTheStamp)
{
  SFakeHost fake;
  fake.answer = -1;
  AU::HostCallbackInfo failing;
  failing.hostUserData = &fake;
  failing.beatAndTempoProc = &SFakeHost::Beat;
  failing.transportStateProc = &SFakeHost::Transport;
  AU::AudioTimeStamp time;
  // The time code is read from the time stamp and not through a callback, so it is there for both
  // hosts below.
  time.mFlags = AU::kAudioTimeStampSMPTETimeValid;
  time.mSMPTETime.mType = 1;
  time.mSMPTETime.mSubframes = 20;
  time.mSMPTETime.mSubframeDivisor = 80;
  // The first host has no callbacks at all; the second has two that answer with an error and lacks
  // the musical one. The getters must give the same zeros for both.
  for (const AU::HostCallbackInfo& host : {AU::HostCallbackInfo{}, failing})
  {
    CAUTransportInfo transport(host, time, 0.0);
    EXPECT_EQ(transport.GetTempo(), 0.0);
    EXPECT_EQ(transport.GetTimeSignatureNumerator(), 0);
    EXPECT_FALSE(transport.IsPlaying());
    EXPECT_EQ(transport.GetSamplePosition(), 0);
    EXPECT_EQ(transport.GetSMPTEFrameRate(), 2);
    // Subframes over their divisor: 20 / 80 = 0.25 of a frame.
    EXPECT_DOUBLE_EQ(transport.GetSMPTEOffset(), 0.25);
  }
  // Negative halves move away from zero too: -2.5 becomes -3, where adding a half and taking the
  // floor would give -2.
  EXPECT_EQ(CAUTransportInfo::RoundHalfAwayFromZero(-2.5), -3);
  EXPECT_EQ(CAUTransportInfo::FrameRateOfSMPTEType(10), 0);
  // Type 11 has a frame rate while its neighbours 10 and 12 have none and give 0, so the mapping
  // is not a plain range.
  EXPECT_EQ(CAUTransportInfo::FrameRateOfSMPTEType(11), 7);
  EXPECT_EQ(CAUTransportInfo::FrameRateOfSMPTEType(12), 0);
}
} // namespace

// ---- MIDI out ----

namespace {
struct SPacketSink
{
  std::vector<std::vector<uint8_t>> packets;
  std::vector<double> times;
  // The number of packets accepted in total, counted from the sink's creation and not per call.
  int refuseAfter = 100;
  static AU::OSStatus Receive(void* user, const AU::AudioTimeStamp* time, uint32_t output,
                              const AU::MIDIPacketList* list)
  {
    auto& sink = *static_cast<SPacketSink*>(user);
    // Besides the limit, anything but a single packet on output 0 is refused, as is a stamp whose
    // flags are not exactly the sample-time one. A target that sent several events in one list
    // would therefore fail here.
    if (static_cast<int>(sink.packets.size()) >= sink.refuseAfter || output != 0 || list->numPackets != 1 ||
        time->mFlags != AU::kAudioTimeStampSampleTimeValid)
      return -1;
    // The bytes are copied because the list belongs to the caller and is only borrowed during the
    // call.
    sink.packets.emplace_back(list->packet[0].data, list->packet[0].data + list->packet[0].length);
    sink.times.push_back(time->mSampleTime);
    return AU::noErr;
  }
};

// A three-byte note-on on the first channel with velocity 100. The time is an offset in samples
// from the start of the block.
Korva::Audio::MIDI::CMIDIEvent Note(double time, uint8_t note)
{
  Korva::Audio::MIDI::CMIDIEvent event;
  event.GetWritableData()[0] = 0x90;
  event.GetWritableData()[1] = note;
  event.GetWritableData()[2] = 100;
  event.SetSize(3);
  event.SetTime(time);
  return event;
}

// Presents a plain vector through the container interface that AddEvents reads. GetAt does no
// range check, and its pointers are valid only until events changes.
class CEvents : public Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>
{
public:
  std::vector<Korva::Audio::MIDI::CMIDIEvent> events;
  int GetCount() const override { return static_cast<int>(events.size()); }
  const Korva::Audio::MIDI::IConstMIDIEvent* GetAt(int index) const override
  {
    return &events[static_cast<size_t>(index)];
  }
};

TEST(CAUMIDITarget, SendsOnePacketPerEventTimedFromTheBlockAndStopsAtARefusal)
{
  SPacketSink sink;
  AU::AUMIDIOutputCallbackStruct callback{&SPacketSink::Receive, &sink};
  AU::AudioTimeStamp block;
  // Event times are added to this block start: 4096 + 10 gives the 4106 expected below.
  block.mSampleTime = 4096.0;
  CAUMIDITarget target(callback, block);
  ASSERT_TRUE(target.AddEvent(Note(10.0, 60)));
  EXPECT_EQ(sink.packets.back(), (std::vector<uint8_t>{0x90, 60, 100}));
  EXPECT_EQ(sink.times.back(), 4106.0);
  CEvents events;
  events.events = {Note(0, 61), Note(1, 62), Note(2, 63)};
  // One packet is already stored, so only one of the three events still gets through.
  sink.refuseAfter = 2;
  EXPECT_FALSE(target.AddEvents(events));
  EXPECT_EQ(sink.packets.size(), 2u); // the first was sent, the second refused, the third never tried
  // An empty list succeeds, even though the sink would now refuse any packet.
  EXPECT_TRUE(target.AddEvents(CEvents{}));
  // A callback structure without a function must give false and not be called.
  CAUMIDITarget silent(AU::AUMIDIOutputCallbackStruct{}, block);
  EXPECT_FALSE(silent.AddEvent(Note(0, 60)));
}
} // namespace

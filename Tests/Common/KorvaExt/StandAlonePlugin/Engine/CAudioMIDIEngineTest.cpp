// The engine over audio and MIDI systems of the test's making: which devices
// it opens, when it reopens, its setup document, and MIDI across a reopening.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Korva/Core/IMessageLog.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"
#include "Support/CInstalledThreadLog.h"
#include "Support/CQueueInvoker.h"
#include "Support/CTestCellPlugin.h"
#include "FakeDeviceSystems.h"

namespace {
using namespace Korva::Testing;
using KorvaExt::StandAlonePlugin::CAudioMIDIEngine;
using Korva::Serialization::CXmlDataObject;

// Keeps errors and warnings in two lists in order of arrival and drops messages of other types.
// The lists grow until a test clears them, so a test that counts messages clears its list first or
// relies on it having stayed empty.
class CRecordingLog : public Korva::Core::IMessageLog
{
public:
  void AddMessage(int type, const char* text, unsigned) override
  {
    if (type == kError)
      errors.emplace_back(text);
    if (type == kWarning)
      warnings.emplace_back(text);
  }
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

// Writes the engine's setup into a fresh document, so two results can be compared as whole
// strings. A failed step is recorded by EXPECT and does not stop the test; the caller then gets
// whatever text there was, or an empty string.
std::string SaveSetup(CAudioMIDIEngine& engine)
{
  CXmlDataObject document("Config", 0);
  EXPECT_TRUE(engine.WriteSetup(document));
  char* text = nullptr;
  EXPECT_TRUE(document.SaveToString(text));
  // A std::string must not be built from a null pointer, which is what text still is if saving
  // handed out nothing.
  std::string saved = text != nullptr ? text : "";
  // The text comes back as an array the caller owns, so it is released with delete[], and only
  // after the copy above.
  delete[] text;
  return saved;
}

// False means either that the text did not parse or that the engine refused a value. Tests that
// expect false therefore also look at the log or the resulting settings to tell which it was.
bool LoadSetup(CAudioMIDIEngine& engine, const std::string& text)
{
  CXmlDataObject document("Config", 0);
  if (!document.LoadFromString(text.c_str(), text.size()))
    return false;
  return engine.ReadSetup(document);
}

// googletest builds a new fixture for each test, so devices and log lines do not carry over. The
// engines are locals of the test bodies and refer to these members, which outlive them.
class CAudioMIDIEngineTest : public ::testing::Test
{
protected:
  CFakeAudioSystem m_audio;
  CFakeMIDISystem m_midi;
  CRecordingLog m_log;
};

TEST_F(CAudioMIDIEngineTest, TheDefaultSetupDocument)
{
  CAudioMIDIEngine engine(m_audio, m_midi, &m_log);
  // Compares the whole text, so key order and every default are fixed here; a new key in the setup
  // has to be added to this string. Other tests find and replace pieces of the same default text,
  // such as tempo="120", and depend on its exact spelling too.
  EXPECT_EQ(SaveSetup(engine),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Config configIndex=\"-1\" subSystemName=\"\" "
            "inputDeviceName=\"Input\" outputDeviceName=\"Output\" bufferSize=\"256\" sampleRate=\"44100\" "
            "tempo=\"120\" timeSigTop=\"4\" timeSigBottom=\"4\" mtcSync=\"0\" midiClockSync=\"0\" mtcSend=\"0\" "
            "midiClockSend=\"0\" midiInputs=\"All\" midiOutputs=\"None\"><audioInputsMap itemCount=\"0\"/>"
            "<audioOutputsMap itemCount=\"0\"/><tapTempoSetting channel=\"0\" number=\"0\" midiEnabled=\"0\" "
            "type=\"CC\"/><playControlSetting channel=\"0\" version=\"3\" number=\"0\" midiEnabled=\"0\" "
            "automationEnabled=\"0\" curve=\"Linear\" min=\"0\" max=\"1\" type=\"CC\"/><recordControlSetting "
            "channel=\"0\" version=\"3\" number=\"0\" midiEnabled=\"0\" automationEnabled=\"0\" curve=\"Linear\" "
            "min=\"0\" max=\"1\" type=\"CC\"/><rewindControlSetting channel=\"0\" number=\"0\" midiEnabled=\"0\" "
            "type=\"CC\"/></Config>");
}

// Moves settings off their defaults, saves, and loads the text into a second engine over the same
// fake systems. A value that was not restored then differs from the default the second engine
// started with.
TEST_F(CAudioMIDIEngineTest, ASetupReadBackRestoresEveryValueAndListsPortsByName)
{
  // Indexes follow the order of adding: 0 is "A;B", 1 is "X", 2 is "X Pro". The first name holds
  // the list's own separator, and "X" is the beginning of "X Pro", so both splitting and matching
  // of names are tried.
  m_midi.AddDevice("A;B", true, true);
  m_midi.AddDevice("X", true, false);
  m_midi.AddDevice("X Pro", true, false);
  CTestCellPlugin plugin(STestPluginShape{}, std::make_shared<STestPluginLog>());
  CAudioMIDIEngine engine(m_audio, m_midi, &m_log);
  engine.SetAudioProcessor(&plugin);
  engine.InitializeDevices();
  engine.SetBufferSize(512);
  engine.SetSampleRate(48000.0);
  engine.SetOutputMap(1, 5);
  // A tempo with a fraction shows a setup that stores whole numbers; 93.5 is exact in binary, so
  // no rounding blurs the comparison.
  engine.SetTempo(93.5);
  engine.SetTimeSignature(6, 8);
  engine.SetMTCSync(true);
  engine.SetMIDIClockOutput(true);
  // The four transport controls, each off its defaults.
  engine.GetTapTempoSetting().SetNumber(20);
  engine.GetTapTempoSetting().SetType(Korva::Audio::Plugin::IMIDIActionTriggerSetting::kNoteOn);
  engine.GetTapTempoSetting().SetMIDIEnabled(true);
  engine.GetRewindControlSetting().SetChannel(16);
  engine.GetPlayControlSetting().SetNumber(64);
  engine.GetPlayControlSetting().SetChannel(2);
  engine.GetRecordControlSetting().SetMIDIEnabled(true);
  engine.GetRecordControlSetting().SetMax(0.5);
  engine.SetMIDIInputsMode(CAudioMIDIEngine::kListedPorts);
  // Input ports start out active in the list mode: switching off 1 and 2 leaves port 0 as the only
  // entry.
  engine.SetMIDIInputDeviceActive(1, false);
  engine.SetMIDIInputDeviceActive(2, false);
  engine.SetMIDIOutputsMode(CAudioMIDIEngine::kListedPorts);
  engine.SetMIDIOutputDeviceActive(0, true);
  // The semicolon separates the entries of a list, so the one inside the name is written as an
  // underscore. Reading has to match "A_B" to the port "A;B" again, which the check of input 0
  // below shows.
  EXPECT_EQ(engine.GetMIDIInputDevicesList(), "A_B");
  const std::string saved = SaveSetup(engine);

  CAudioMIDIEngine reader(m_audio, m_midi, &m_log);
  reader.SetAudioProcessor(&plugin);
  reader.InitializeDevices();
  ASSERT_TRUE(LoadSetup(reader, saved));
  // Saving again and comparing everything also covers the settings that have no check of their own
  // below.
  EXPECT_EQ(SaveSetup(reader), saved);
  EXPECT_EQ(reader.GetBufferSize(), 512);
  EXPECT_EQ(reader.GetOutputMap(1), 5);
  EXPECT_EQ(reader.GetIOCallback().GetTransport().denominator, 8);
  EXPECT_EQ(reader.GetTapTempoSetting().GetType(), Korva::Audio::Plugin::IMIDIActionTriggerSetting::kNoteOn);
  EXPECT_TRUE(reader.GetTapTempoSetting().IsMIDIEnabled());
  EXPECT_EQ(reader.GetRewindControlSetting().GetChannel(), 16);
  EXPECT_EQ(reader.GetPlayControlSetting().GetNumber(), 64);
  EXPECT_DOUBLE_EQ(reader.GetRecordControlSetting().GetMax(), 0.5);
  EXPECT_TRUE(reader.IsMIDIInputDeviceActive(0));
  EXPECT_FALSE(reader.IsMIDIInputDeviceActive(1));
  EXPECT_TRUE(m_log.errors.empty());

  // A list of X and Y: only the port named X exactly, not "X Pro".
  std::string listed = saved;
  // 26 is the length of the text being replaced. If the key were spelled differently, find would
  // give npos and replace would throw, so the test fails instead of loading unchanged text. No
  // port is called Y, and the load still succeeds.
  listed.replace(listed.find("midiInputDevicesList=\"A_B\""), 26, "midiInputDevicesList=\"X;Y\"");
  ASSERT_TRUE(LoadSetup(reader, listed));
  EXPECT_FALSE(reader.IsMIDIInputDeviceActive(0));
  EXPECT_TRUE(reader.IsMIDIInputDeviceActive(1));
  EXPECT_FALSE(reader.IsMIDIInputDeviceActive(2));
  // An unknown mode (another version's) leaves the mode alone, and is said.
  std::string many = saved;
  many.replace(many.find("midiInputs=\"List\""), 17, "midiInputs=\"Many\"");
  EXPECT_FALSE(LoadSetup(reader, many));
  EXPECT_EQ(reader.GetMIDIInputsMode(), CAudioMIDIEngine::kListedPorts);
  // Exactly one error in total also shows that the unknown port Y, loaded before, was not reported
  // as an error.
  ASSERT_EQ(m_log.errors.size(), 1u);
  EXPECT_NE(m_log.errors[0].find("\"midiInputs\" is out of range"), std::string::npos) << m_log.errors[0];
}

// Damages one value of a good setup at a time. Each load has to fail with one error naming the
// key, and the engine's own setup has to stay as it was.
TEST_F(CAudioMIDIEngineTest, OutOfRangeValuesInTheSetupAreReportedAndLeaveTheSettings)
{
  CAudioMIDIEngine engine(m_audio, m_midi, &m_log);
  const std::string saved = SaveSetup(engine);
  // The values fail in different ways: "nan" is false in every ordered comparison, so a check of
  // the form value < minimum lets it through; 1e300 is finite but far too large; a time signature
  // over 3 has a bottom that is no power of two.
  struct Case
  {
    const char* from;
    const char* to;
    const char* key;
  } cases[] = {
      {"bufferSize=\"256\"", "bufferSize=\"0\"", "bufferSize"},
      {"sampleRate=\"44100\"", "sampleRate=\"-1\"", "sampleRate"},
      {"sampleRate=\"44100\"", "sampleRate=\"nan\"", "sampleRate"},
      {"tempo=\"120\"", "tempo=\"1e300\"", "tempo"},
      {"timeSigTop=\"4\"", "timeSigTop=\"0\"", "timeSigTop"},
      {"timeSigBottom=\"4\"", "timeSigBottom=\"3\"", "timeSigBottom"},
      {"configIndex=\"-1\"", "configIndex=\"-7\"", "configIndex"},
      {"midiOutputs=\"None\"", "midiOutputs=\"Virtual\"", "midiOutputs"},
  };
  // All cases use the same engine, so a value that slipped in from one case would also show in the
  // comparisons of the later ones.
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.key);
    m_log.errors.clear();
    std::string damaged = saved;
    damaged.replace(damaged.find(test.from), std::strlen(test.from), test.to);
    EXPECT_FALSE(LoadSetup(engine, damaged));
    // ASSERT rather than EXPECT, because the next check reads the first element of the list.
    ASSERT_EQ(m_log.errors.size(), 1u);
    EXPECT_NE(m_log.errors[0].find(test.key), std::string::npos);
    EXPECT_EQ(SaveSetup(engine), saved);
  }
  // A missing main key makes the file incomplete, the rest still applies.
  std::string missing = saved;
  // The 15 characters include the space before the key, so the remaining text is still well-formed
  // XML and the load gets as far as reading the values.
  missing.replace(missing.find(" timeSigTop=\"4\""), 15, "");
  missing.replace(missing.find("tempo=\"120\""), 11, "tempo=\"100\"");
  // A false result does not mean that nothing was applied: the tempo goes from 120 to 100, while
  // the top of the time signature keeps its 4.
  EXPECT_FALSE(LoadSetup(engine, missing));
  EXPECT_DOUBLE_EQ(engine.GetIOCallback().GetTransport().tempo, 100.0);
  EXPECT_EQ(engine.GetIOCallback().GetTransport().numerator, 4);
}

// Driver types exist here, but the setup names none, so the engine must not pick one by itself.
// Its session without a device has to take its channel counts from the plugin and really process
// blocks.
TEST_F(CAudioMIDIEngineTest, WithoutAChosenDriverTypeTheDeviceLessSessionRuns)
{
  m_audio.AddSubSystem("ALSA").AddDevice("Built-in Input", 2, 0);
  m_audio.AddSubSystem("JACK");
  auto shape = STestPluginShape{};
  // One input and three outputs differ from each other and from a stereo pair, so swapped or fixed
  // counts would show in the session.
  shape.inputs = 1;
  shape.outputs = 3;
  CTestCellPlugin plugin(shape, std::make_shared<STestPluginLog>());
  CAudioMIDIEngine engine(m_audio, m_midi, &m_log);
  engine.SetAudioProcessor(&plugin);
  engine.InitializeDevices();
  engine.OpenDevices(false);
  // The cast gives null for a session of another type as well as for no session, so the assertion
  // covers both.
  auto* session = dynamic_cast<KorvaExt::StandAlonePlugin::CDummyAudioSession*>(engine.GetSession());
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->GetInputsCount(), 1);
  EXPECT_EQ(session->GetOutputsCount(), 3);
  EXPECT_EQ(session->GetBufferSize(), 256);
  engine.StartProcessing();
  EXPECT_TRUE(engine.IsRunning());
  // Blocks are counted while this thread sleeps, so the test polls. Three blocks of 256 frames at
  // 44100 Hz are about 17 ms of sound; the 5 s limit only keeps a stalled session from hanging the
  // test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (plugin.GetLog().blocks.load() < 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The loop also ends at the deadline, so the count is checked again here.
  EXPECT_GE(plugin.GetLog().blocks.load(), 3);
  engine.StopProcessing();
  EXPECT_FALSE(engine.IsRunning());
}

// A setup naming a driver type that is not there (a JACK server not running
// at start): the engine runs without a device and says why, and the setup
// it saves still names the driver type, for the run when it is back.
TEST_F(CAudioMIDIEngineTest, ADriverTypeOfTheSetupThatIsNotThereIsSaidAndKept)
{
  m_audio.AddSubSystem("ALSA").AddDevice("Built-in Output", 0, 2);
  m_audio.AddSubSystem("Network");
  CTestCellPlugin plugin(STestPluginShape{}, std::make_shared<STestPluginLog>());
  CAudioMIDIEngine engine(m_audio, m_midi, &m_log);
  engine.SetAudioProcessor(&plugin);
  engine.InitializeDevices();
  // Starts from the engine's own text, so only the driver type and the two device names differ
  // from a setup it would accept anyway.
  std::string stored = SaveSetup(engine);
  stored.replace(stored.find("subSystemName=\"\""), 16, "subSystemName=\"JACK Audio Connection Kit\"");
  stored.replace(stored.find("inputDeviceName=\"Input\""), 23, "inputDeviceName=\"system\"");
  stored.replace(stored.find("outputDeviceName=\"Output\""), 25, "outputDeviceName=\"system\"");
  ASSERT_TRUE(LoadSetup(engine, stored));
  // Loading succeeds although the driver type is absent. Clearing here makes the count below cover
  // OpenDevices alone.
  m_log.errors.clear();
  engine.OpenDevices(false);
  EXPECT_NE(dynamic_cast<KorvaExt::StandAlonePlugin::CDummyAudioSession*>(engine.GetSession()), nullptr);
  ASSERT_EQ(m_log.errors.size(), 1u);
  EXPECT_EQ(m_log.errors[0],
            "The driver type of the setup is not there (JACK Audio Connection Kit: system): the engine runs "
            "without a device. Once it is there, \"Restart Audio Engine\" in the Audio/MIDI Preferences looks for "
            "it again.");
  EXPECT_EQ(engine.GetMissingDeviceReport(), m_log.errors[0]) << "what the program's start alert says";
  const std::string saved = SaveSetup(engine);
  // The two keys are searched for as one piece, so the driver type and the device name must both
  // have survived the opening without a device.
  EXPECT_NE(saved.find("subSystemName=\"JACK Audio Connection Kit\" inputDeviceName=\"system\""),
            std::string::npos)
      << saved;
  engine.CloseDevices();
}

// A setup naming a device of a driver type that is there, but not the
// device (a card unplugged): said and kept for the start's alert, as a
// missing driver type is; a device that is there leaves no report.
TEST_F(CAudioMIDIEngineTest, ADeviceOfTheSetupThatIsNotThereIsSaid)
{
  m_audio.AddSubSystem("ALSA").AddDevice("Built-in Output", 0, 2);
  CTestCellPlugin plugin(STestPluginShape{}, std::make_shared<STestPluginLog>());
  CAudioMIDIEngine engine(m_audio, m_midi, &m_log);
  engine.SetAudioProcessor(&plugin);
  engine.InitializeDevices();
  // Taken once before the loop. After the first case the engine saves other names, and the
  // replacements below would no longer find their text.
  const std::string stored = SaveSetup(engine);
  // The order matters: the case without a report runs second on the same engine, so it also shows
  // that opening a device that is there clears the earlier report. Its empty input name does not
  // count as a missing device.
  const struct
  {
    const char* input;
    const char* output;
    const char* report;
  } cases[] = {{"USB Audio (hw:9,0)", "USB Audio (hw:9,0)",
                "The audio device of the setup is not there (ALSA: USB Audio (hw:9,0)): the engine runs without it. "
                "Once it is there, \"Restart Audio Engine\" in the Audio/MIDI Preferences looks for it again; another "
                "device can be chosen there."},
               {"", "Built-in Output", ""}};
  for (const auto& c : cases)
  {
    std::string setup = stored;
    setup.replace(setup.find("subSystemName=\"\""), 16, "subSystemName=\"ALSA\"");
    setup.replace(setup.find("inputDeviceName=\"Input\""), 23, "inputDeviceName=\"" + std::string(c.input) + "\"");
    setup.replace(setup.find("outputDeviceName=\"Output\""), 25, "outputDeviceName=\"" + std::string(c.output) + "\"");
    ASSERT_TRUE(LoadSetup(engine, setup));
    m_log.errors.clear();
    engine.OpenDevices(false);
    EXPECT_EQ(engine.GetMissingDeviceReport(), c.report) << c.output;
    // Whole lists are compared, so an extra error fails the case too. An empty report stands for
    // no error at all.
    EXPECT_EQ(m_log.errors, c.report[0] != '\0' ? std::vector<std::string>{c.report} : std::vector<std::string>{})
        << c.output;
    engine.CloseDevices();
  }
}

// The default names are just "Input" and "Output", which the device names merely contain.
// "Monitor" comes first and has outputs as well, so taking the first usable device would fail
// here.
TEST_F(CAudioMIDIEngineTest, DevicesAreFoundByNameAndTheChannelsTheMapsNeedAreOpened)
{
  CFakeSubSystem& alsa = m_audio.AddSubSystem("ALSA");
  alsa.AddDevice("Monitor", 0, 2);
  alsa.AddDevice("Built-in Input", 4, 0);
  alsa.AddDevice("Built-in Output", 0, 8);
  CTestCellPlugin plugin(STestPluginShape{}, std::make_shared<STestPluginLog>());
  CAudioMIDIEngine engine(m_audio, m_midi, &m_log);
  engine.SetAudioProcessor(&plugin);
  engine.InitializeDevices();
  engine.OpenDevices(false);
  ASSERT_EQ(alsa.openings.size(), 1u);
  EXPECT_EQ(alsa.openings[0].input, "Built-in Input");
  EXPECT_EQ(alsa.openings[0].output, "Built-in Output");
  // Two channels each way are opened although the devices offer 4 and 8.
  EXPECT_EQ(alsa.openings[0].inputs, 2);
  EXPECT_EQ(alsa.openings[0].outputs, 2);
  EXPECT_EQ(engine.GetInputDeviceName(), "Built-in Input");

  // The largest channel unchanged: no reopening; a larger one reopens.
  engine.SetOutputMap(0, 1);
  EXPECT_EQ(alsa.openings.size(), 1u);
  engine.SetOutputMap(0, 0);
  EXPECT_EQ(alsa.openings.size(), 1u);
  // Channels count from 0, so the count to open is the largest entry plus one: channel 5 needs 6.
  engine.SetOutputMap(1, 5);
  ASSERT_EQ(alsa.openings.size(), 2u);
  EXPECT_EQ(alsa.openings[1].outputs, 6);
  // Every entry -1 still opens one channel, and editing such a map again
  // reopens nothing.
  engine.SetInputMap(0, -1);
  // With both entries at -1 the largest plus one would be 0, so the count is raised to 1.
  engine.SetInputMap(1, -1);
  // Remembers the number of openings so far, because only the edits after this point must add
  // none.
  const size_t openings = alsa.openings.size();
  EXPECT_EQ(alsa.openings.back().inputs, 1);
  engine.SetInputMap(0, -1);
  EXPECT_EQ(alsa.openings.size(), openings);
  // The same buffer size changes nothing.
  engine.SetBufferSize(256);
  EXPECT_EQ(alsa.openings.size(), openings);
}

// A buffer size the engine cannot run at (a session of 0 frames plays
// silence while it seems to run) takes the nearest limit and says so, and
// what it saves then loads again without a complaint.
TEST_F(CAudioMIDIEngineTest, BufferSizesBeyondTheLimitsTakeTheNearestLimitAndSaySo)
{
  CFakeSubSystem& alsa = m_audio.AddSubSystem("ALSA");
  alsa.AddDevice("Duplex", 2, 2);
  CTestCellPlugin plugin(STestPluginShape{}, std::make_shared<STestPluginLog>());
  CAudioMIDIEngine engine(m_audio, m_midi, &m_log);
  engine.SetAudioProcessor(&plugin);
  engine.InitializeDevices();
  engine.OpenDevices(false);
  // Started before the sizes are changed, so each change meets a running engine and has to leave
  // it running.
  engine.StartProcessing();
  engine.SetInputDeviceIndex(0);
  engine.SetOutputDeviceIndex(0);
  // Calling back() on an empty list is undefined, so the loop needs at least one opening.
  ASSERT_FALSE(alsa.openings.empty());
  struct SCase
  {
    int asked;
    int used;
  };
  // 15 and 8193 lie just outside the limits of 16 and 8192. After the first case the engine is
  // already at 16, so 15 and -3 leave the size as it is and still have to be reported.
  for (const SCase& test : {SCase{0, 16}, SCase{15, 16}, SCase{-3, 16}, SCase{8193, 8192}, SCase{1 << 30, 8192}})
  {
    m_log.errors.clear();
    engine.SetBufferSize(test.asked);
    EXPECT_EQ(engine.GetBufferSize(), test.used) << test.asked;
    EXPECT_EQ(alsa.openings.back().bufferSize, test.used) << test.asked;
    ASSERT_EQ(m_log.errors.size(), 1u) << test.asked;
    // The message has to give the size asked for, not the limit used in its place.
    EXPECT_NE(m_log.errors[0].find(std::to_string(test.asked) + " frames"), std::string::npos) << m_log.errors[0];
    EXPECT_TRUE(engine.IsRunning()) << test.asked;
  }
  m_log.errors.clear();
  // The engine stands at 8192 after the loop, so this is a real change to the lower limit and not
  // a repeat.
  engine.SetBufferSize(16);
  EXPECT_TRUE(m_log.errors.empty()) << "the limits themselves are sizes";
  const std::string saved = SaveSetup(engine);
  CAudioMIDIEngine reader(m_audio, m_midi, &m_log);
  ASSERT_TRUE(LoadSetup(reader, saved));
  EXPECT_EQ(reader.GetBufferSize(), 16);
  EXPECT_TRUE(m_log.errors.empty());
  engine.StopProcessing();
  engine.SetAudioProcessor(nullptr);
}

// Opens the devices three times without closing them in between, so the second and third rounds
// replace a session that is still running.
TEST_F(CAudioMIDIEngineTest, MIDIOutputStillFlowsAfterTheDevicesAreReopened)
{
  CFakeMIDIDevice& port = m_midi.AddDevice("Synth", false, true);
  auto shape = STestPluginShape{};
  shape.sendsMIDI = true;
  CTestCellPlugin plugin(shape, std::make_shared<STestPluginLog>());
  CAudioMIDIEngine engine(m_audio, m_midi, &m_log);
  engine.SetAudioProcessor(&plugin);
  engine.InitializeDevices();
  // The default mode is "None", with which the port would receive nothing.
  engine.SetMIDIOutputsMode(CAudioMIDIEngine::kAllPorts);
  for (int opening = 1; opening <= 3; ++opening)
  {
    SCOPED_TRACE(opening);
    engine.OpenDevices(false);
    engine.StartProcessing();
    // The count runs on over the rounds, so only messages beyond this value show that the output
    // works after this opening.
    const int before = port.sent.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (port.sent.load() < before + 3 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(port.sent.load(), before + 3);
    // One opening of the port per round: more would mean it was opened twice, fewer that it was
    // not opened again.
    EXPECT_EQ(port.outputOpenings, opening);
  }
  engine.CloseDevices();
}
TEST_F(CAudioMIDIEngineTest, MIDIInputBeyondABlocksRoomIsDroppedAndSaidInTheLog)
{
  // Three ports flooding at once: a block reads as much as it holds from
  // each, more than its input has room for.
  std::vector<CFakeMIDIDevice*> ports;
  for (const char* name : {"Keys", "Pads", "Faders"})
    ports.push_back(&m_midi.AddDevice(name, true, false));
  CTestCellPlugin plugin(STestPluginShape{}, std::make_shared<STestPluginLog>());
  CAudioMIDIEngine engine(m_audio, m_midi, &m_log);
  engine.SetAudioProcessor(&plugin);
  engine.InitializeDevices();
  engine.OpenDevices(false);
  const int perPort = KorvaExt::StandAlonePlugin::CProcessorAudioIOCallback::kScratchEvents;
  // The queues are filled after opening, when the inputs exist, but before processing starts, so
  // the first block finds all the events at once.
  for (CFakeMIDIDevice* port : ports)
  {
    ASSERT_NE(port->lastInput, nullptr);
    // The remainder keeps the note number within MIDI's 0 to 127, however many events a port gets.
    for (int index = 0; index < perPort; ++index)
      port->lastInput->pending.push_back(MakeNote(index % 128, 0.0));
  }
  CInstalledThreadLog log;
  engine.StartProcessing();
  auto& callback = engine.GetIOCallback();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (callback.GetDroppedInputEvents() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Closing ends the blocks, so the count can no longer change while it is compared.
  engine.CloseDevices();
  // Each of the three ports hands over its full scratch room, the block keeps kBufferEvents of the
  // sum, and the rest is the exact number dropped.
  const std::int64_t dropped = 3 * perPort - KorvaExt::StandAlonePlugin::CProcessorAudioIOCallback::kBufferEvents;
  EXPECT_EQ(callback.GetDroppedInputEvents(), dropped);
  engine.DeliverBlockEvents();
  const std::vector<std::string> expected = {"MIDI: " + std::to_string(dropped) +
                                             " events dropped from the MIDI inputs (a block held more than its room)"};
  EXPECT_EQ(log.Lines(), expected);
  // A second delivery with nothing newly dropped must not repeat the line.
  engine.DeliverBlockEvents();
  EXPECT_EQ(log.Lines().size(), 1u) << "said once";
}

TEST_F(CAudioMIDIEngineTest, AnInputThatOverflowedIsNamedInTheLogOnceForEachTime)
{
  CFakeMIDIDevice& keys = m_midi.AddDevice("Keys", true, false);
  CFakeMIDIDevice& pads = m_midi.AddDevice("Pads", true, false);
  CTestCellPlugin plugin(STestPluginShape{}, std::make_shared<STestPluginLog>());
  CAudioMIDIEngine engine(m_audio, m_midi, &m_log);
  engine.SetAudioProcessor(&plugin);
  engine.InitializeDevices();
  engine.OpenDevices(false);
  ASSERT_NE(pads.lastInput, nullptr);
  // With no overflow yet, a delivery must say nothing; this is the baseline for the warnings
  // below.
  engine.DeliverBlockEvents();
  EXPECT_TRUE(m_log.warnings.empty());
  // Two overflows before one delivery make a single line with the count 2, and the second delivery
  // finds nothing new. "Keys" had none and must not be named.
  pads.lastInput->overflows = 2;
  engine.DeliverBlockEvents();
  engine.DeliverBlockEvents();
  const std::vector<std::string> said = {
      "MIDI: the input \"Pads\" received more than its buffer holds (2 times): what it held was lost, and notes "
      "may hang"};
  EXPECT_EQ(m_log.warnings, said);
  // One more just before the devices close is said as they close.
  m_log.warnings.clear();
  keys.lastInput->overflows = 1;
  engine.CloseDevices();
  ASSERT_EQ(m_log.warnings.size(), 1u);
  // The closing bracket after "1 time" is part of the search, so the plural form would not match.
  EXPECT_NE(m_log.warnings[0].find("\"Keys\" received more than its buffer holds (1 time)"), std::string::npos)
      << m_log.warnings[0];
}

// Restart requests can come from the session or from another thread. They are put in the main
// thread's queue, and those made before it runs share one entry.
TEST_F(CAudioMIDIEngineTest, SessionEventsQueueOneRestartAtATimeThatLeavesTheEngineRunning)
{
  m_audio.AddSubSystem("ALSA");
  // Holds what is queued until RunAll, so the test can count the entries before a restart takes
  // place.
  CQueueInvoker mainThread;
  CTestCellPlugin plugin(STestPluginShape{}, std::make_shared<STestPluginLog>());
  CAudioMIDIEngine engine(m_audio, m_midi, &m_log);
  engine.SetMainThreadInvoker(&mainThread);
  engine.SetAudioProcessor(&plugin);
  engine.OpenDevices(false);
  EXPECT_FALSE(engine.IsRunning());
  engine.OnResetRequest();
  std::thread other([&engine] { engine.RequestRestart(); });
  // Both requests have been made once the thread is joined, so a count of 1 means that they were
  // merged and not that one is still to come.
  other.join();
  EXPECT_EQ(mainThread.GetQueuedCount(), 1u);
  // The engine was opened but not started, so this also shows that a restart starts processing.
  mainThread.RunAll();
  EXPECT_TRUE(engine.IsRunning());
  // A request after the restart has to queue again; a pending mark left set would swallow it.
  engine.RequestRestart();
  EXPECT_EQ(mainThread.GetQueuedCount(), 1u);
  mainThread.RunAll();
  engine.CloseDevices();
}

TEST_F(CAudioMIDIEngineTest, StoredIndexesFallBackToNamesAndOneDeviceCarriesBothDirections)
{
  CFakeSubSystem& asio = m_audio.AddSubSystem("ASIO");
  asio.separateDevices = false;
  // Added first so that it has index 0 and contains the name "Card": a search that stops at the
  // first partial match would choose it.
  asio.AddDevice("Card Pro", 2, 2);
  CFakeAudioDevice& card = asio.AddDevice("Card", 4, 4);
  card.settings = std::make_unique<CFakeDeviceSettings>();
  card.settings->port = 7;
  CTestCellPlugin plugin(STestPluginShape{}, std::make_shared<STestPluginLog>());
  CAudioMIDIEngine engine(m_audio, m_midi, &m_log);
  engine.SetAudioProcessor(&plugin);
  engine.InitializeDevices();
  // A name read from the setup (its index forgotten): the exact name wins
  // over the earlier device whose name only contains it.
  const std::string saved = SaveSetup(engine);
  std::string stored = saved;
  // Only the input name is changed. The output name stays "Output", which no device here contains,
  // so opening "Card" for output shows that the output follows the input.
  stored.replace(stored.find("inputDeviceName=\"Input\""), 23, "inputDeviceName=\"Card\"");
  ASSERT_TRUE(LoadSetup(engine, stored));
  engine.OpenDevices(false);
  ASSERT_EQ(asio.openings.size(), 1u);
  EXPECT_EQ(asio.openings[0].input, "Card");
  EXPECT_EQ(asio.openings[0].output, "Card");
  EXPECT_EQ(engine.GetInputDeviceIndex(), 1);

  // The device's own settings travel in the setup and come back.
  const std::string withSettings = SaveSetup(engine);
  EXPECT_NE(withSettings.find("<inputDeviceConfig port=\"7\"/>"), std::string::npos) << withSettings;
  // One device serves both directions, so its settings are written once, under the input.
  EXPECT_EQ(withSettings.find("outputDeviceConfig"), std::string::npos);
  // Zeroed on the live device, so the 7 checked below can only come from the document.
  card.settings->port = 0;
  ASSERT_TRUE(LoadSetup(engine, withSettings));
  EXPECT_EQ(card.settings->port, 7);

  // Choosing input device 0 on a driver type of one device per card chooses
  // its output too.
  engine.SetInputDeviceIndex(0);
  EXPECT_EQ(engine.GetOutputDeviceIndex(), 0);
  EXPECT_EQ(asio.openings.back().output, "Card Pro");
  engine.CloseDevices();
}
} // namespace

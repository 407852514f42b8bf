// The audio player on files made by sox and flac: channel fan-out, the mix
// law, restart trigger, toggle, loop, transport sync, bypass, resampling,
// titles read by TagLib, and the files it cannot play.
#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"
#include "Common/Korva/Audio/DSP/Filters/PitchTestSupport.h"

#include "Korva/Audio/DSP/Filters/Files/CAudioPlayer.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/System/Threads/CThread.h"
#include "Support/CountingAllocator.h"
#include "Support/LogLines.h"
#include "Support/ScopedVariable.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

using P = CAudioPlayer;

// Most of the files are made at this rate too, so one output sample is one file sample and
// positions can be counted by hand. The 48000 files are there for the conversion.
constexpr double kRate = 44100.0;

// Gives a test its own folder for generated files. The usual order is Make, then the player and
// its bench, then Load, then TogglePlay. The folder is a member of the fixture, so it outlives the
// players, which are locals of the test body.
class AudioPlayer : public testing::Test
{
protected:
  // Runs a sox or flac command line in the test folder.
  void Make(const std::string& command)
  {
    // The command runs only if the cd succeeds. A failed ASSERT leaves this helper but not the
    // test that called it; the test is marked as failed and carries on.
    ASSERT_EQ(std::system(("cd \"" + m_folder.GetPath() + "\" && " + command + " 2>/dev/null").c_str()), 0)
        << command;
  }

  std::string Path(const char* name) const { return m_folder.Join(name); }

  // Points the player at the file and plays silence until the worker's
  // sound is installed.
  static void Load(P& player, const std::string& path)
  {
    CFilterProperties properties;
    properties.InitFromFilter(player);
    // Clears the flags first, so that the path is the one thing SetProperties sees as changed and
    // parameters set earlier stay as they are.
    properties.ClearAllDirty();
    TextItem* text = CFilterProperties::CreateTextItem(path.c_str());
    properties.GetInputStringsValues().SetValue(0, text);
    // Gives up the reference from the creation once the string is in the properties; without this
    // the item would leak.
    text->Release();
    properties.GetFlags(kInputStringsGroup).GetItem(0).SetDirty();
    player.SetProperties(properties);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The file is loaded on another thread, so this polls for up to 10 seconds. The steady clock
    // keeps a change of the system time from cutting the wait short.
    while (player.IsLoading() && std::chrono::steady_clock::now() < deadline)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      (void)player.UpdateOutputParams();
    }
    ASSERT_FALSE(player.IsLoading()) << path;
    (void)player.UpdateOutputData();
  }

  // Acts on every call although the value written is the same 1.0, unlike the restart trigger,
  // which needs a new value: one call starts the player, the next stops it.
  static void TogglePlay(CEffectBench& bench) { bench.SetParam(P::kTogglePlay, 1.0); }

  // Refreshes the output parameters first, as the status read would otherwise be that of an
  // earlier update.
  static double Status(P& player)
  {
    (void)player.UpdateOutputParams();
    return player.GetPrivateOutputParamsValues().GetValue(P::kStatus);
  }

  Korva::Testing::CTestFolder m_folder;
};

// Sample index / 1000 as a ramp the file carries exactly (16-bit steps).
constexpr const char kRampCommand[] =
    "sox -D -r 44100 -n -b 16 -c 1 ramp.wav synth 1000s sawtooth 44.1 gain -6";

} // namespace

TEST_F(AudioPlayer, AMonoFilePlaysOnEveryOutput)
{
  Make("sox -D -r 44100 -n -b 16 -c 1 mono.wav synth 2000s sine 441 gain -6");
  P player(2);
  CEffectBench bench(player, kRate, 256);
  Load(player, Path("mono.wav"));
  EXPECT_EQ(player.GetLength(), 2000);
  // Loading does not start the file; playback waits for the toggle.
  EXPECT_EQ(Status(player), P::kPaused);
  TogglePlay(bench);
  EXPECT_EQ(Status(player), P::kPlaying);
  // The input is silent, so the output is the file alone. 2000 samples end exactly at the file's
  // end, after seven blocks of 256 and one of 208.
  const Signal output = bench.Run(MakeConstant(2, 2000, 0.0f));
  // A gain of -6 dB puts the sine's peak near 0.5, so 0.4 tells real playback from silence or a
  // halved level.
  EXPECT_GT(PeakOf(output[0]), 0.4f);
  EXPECT_EQ(output[0], output[1]);
  EXPECT_FALSE(player.IsPlaying()) << "the end stops a file that does not loop";
}

TEST_F(AudioPlayer, AFourChannelFileInATwoChannelCellPlaysItsFirstTwo)
{
  Make("sox -D -r 44100 -n -b 16 -c 4 four.wav synth 1000s sine 300 sine 600 sine 900 sine 1200 gain -6");
  P player(2);
  CEffectBench bench(player, kRate, 500);
  Load(player, Path("four.wav"));
  TogglePlay(bench);
  const Signal output = bench.Run(MakeConstant(2, 1000, 0.0f));
  // sox counts channels from 1, so these are the player's channels 0 and 1. Taking the expected
  // samples from sox keeps the reference independent of the player's own file reading.
  Make("sox -D four.wav -t f32 -e floating-point left.f32 remix 1");
  Make("sox -D four.wav -t f32 -e floating-point right.f32 remix 2");
  for (const auto& [channel, name] : {std::pair{0, "left.f32"}, std::pair{1, "right.f32"}})
  {
    FILE* file = std::fopen(Path(name).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<float> expected(1000);
    ASSERT_EQ(std::fread(expected.data(), sizeof(float), 1000, file), 1000u);
    std::fclose(file);
    for (int index = 0; index < 1000; ++index)
      ASSERT_NEAR(output[channel][index], expected[index], 1e-6) << channel << " at " << index;
  }
}

// Played channels: (file x trim - in) x mix + in; the others: in - mix x in.
TEST_F(AudioPlayer, MixCrossfadesFromTheInputToTheTrimmedFile)
{
  Make(kRampCommand);
  Make("sox -D -r 44100 -n -b 16 -c 1 mono.wav synth 1000s sine 441 gain -6");
  // Three outputs on a mono file, so that the mix law is checked on channels that get a copy as
  // well.
  P player(3);
  CEffectBench bench(player, kRate, 256);
  Load(player, Path("mono.wav"));
  const Signal dry = MakeSine(3, 600, 1000.0, kRate, 0.3);
  bench.SetParam(P::kMix, 0.0);
  TogglePlay(bench);
  EXPECT_EQ(bench.Run(dry), dry) << "Mix 0 passes the input";
  // The run at Mix 0 has moved the play head by 600 samples. The restart takes it back to the
  // start, so that this recording of the bare file and the mixed one below line up sample by
  // sample.
  bench.SetParam(P::kRestartTrigger, 1.0);
  bench.SetParam(P::kMix, 100.0);
  const Signal file = bench.Run(MakeConstant(3, 300, 0.0f));
  // Must differ from the 1.0 used before, as the same trigger value again would not restart the
  // file.
  bench.SetParam(P::kRestartTrigger, 2.0);
  bench.SetParam(P::kMix, 25.0);
  bench.SetParam(P::kTrim, -6.0);
  const Signal mixed = bench.Run(dry);
  const double trim = std::pow(10.0, -6.0 / 20.0);
  for (int channel = 0; channel < 3; ++channel)
    for (int index = 0; index < 300; ++index)
    {
      const double in = dry[channel][index];
      // With in = 0.1, a file sample of 0.4 and a trim of 0.501, the result is (0.2005 - 0.1) x
      // 0.25 + 0.1 = 0.125. The comparison starts at index 0, so the new mix and trim must hold
      // from the first sample, without a glide.
      ASSERT_NEAR(mixed[channel][index], (file[channel][index] * trim - in) * 0.25 + in, 1e-6) << index;
    }
}

TEST_F(AudioPlayer, WithoutAFileFullMixIsSilence)
{
  P player(2);
  CEffectBench bench(player, kRate, 256);
  EXPECT_EQ(Status(player), P::kNoAudio);
  const Signal output = bench.Run(MakeSine(2, 512, 300.0, kRate, 0.5));
  // With no file, the rule for channels that do not play applies: in - mix x in, which is exactly
  // 0 at full mix.
  EXPECT_EQ(PeakOf(output[0]), 0.0f);
  bench.SetParam(P::kMix, 40.0);
  const Signal input = MakeSine(2, 512, 300.0, kRate, 0.5);
  const Signal attenuated = bench.Run(input);
  // Mix 40 leaves 1 - 0.4 = 0.6 of the input.
  for (int index = 0; index < 512; ++index)
    ASSERT_NEAR(attenuated[1][index], input[1][index] * 0.6, 1e-6);
}

// A changed "Restart Trigger" jumps to "Play From"; the same value again
// does nothing. "Toggle Play" only acts without sync.
TEST_F(AudioPlayer, RestartTriggerAndToggle)
{
  Make(kRampCommand);
  P player(1);
  CEffectBench bench(player, kRate, 100);
  Load(player, Path("ramp.wav"));
  TogglePlay(bench);
  (void)bench.Run(MakeConstant(1, 300, 0.0f));
  EXPECT_EQ(player.GetPosition(), 300);
  bench.SetParam(P::kPlayFrom, 50.0);
  EXPECT_EQ(player.GetPosition(), 300) << "Play From alone moves nothing";
  bench.SetParam(P::kRestartTrigger, 7.0);
  // 50 % is taken of the last index, not of the length: 0.5 x 999 = 499.5, cut to 499.
  EXPECT_EQ(player.GetPosition(), 499);
  (void)bench.Run(MakeConstant(1, 100, 0.0f));
  bench.SetParam(P::kRestartTrigger, 7.0);
  // 499 plus the 100 samples just played: the repeated 7.0 has not jumped back.
  EXPECT_EQ(player.GetPosition(), 599);
  bench.SetParam(P::kSync, 1.0);
  TogglePlay(bench);
  EXPECT_TRUE(player.IsPlaying()) << "toggle is ignored under sync";
  bench.SetParam(P::kSync, 0.0);
  TogglePlay(bench);
  EXPECT_FALSE(player.IsPlaying());
}

TEST_F(AudioPlayer, LoopWrapsToTheStart)
{
  Make(kRampCommand);
  P player(1);
  // 1000 is not a multiple of 128, so the wrap falls inside a block, with the file's end and its
  // start in the same output.
  CEffectBench bench(player, kRate, 128);
  Load(player, Path("ramp.wav"));
  bench.SetParam(P::kLoop, 1.0);
  TogglePlay(bench);
  const Signal output = bench.Run(MakeConstant(1, 2500, 0.0f));
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_EQ(player.GetPosition(), 500);
  // 2500 samples hold two and a half rounds. Comparing 1500 of them with those 1000 later covers
  // both wraps, and exact equality shows that no sample is lost or doubled there.
  for (int index = 0; index < 1500; ++index)
    ASSERT_EQ(output[0][index + 1000], output[0][index]) << index;
}

// "Play & Pos." follows the host's position: beyond the end it wraps while
// looping, else it stops at the start. "Playback" follows the play state
// only.
TEST_F(AudioPlayer, SyncFollowsTheTransport)
{
  Make(kRampCommand);
  P player(1);
  CEffectBench bench(player, kRate, 100);
  CScriptedTransport transport(kRate);
  bench.SetTransport(&transport);
  Load(player, Path("ramp.wav"));
  bench.SetParam(P::kSync, 2.0);
  // No toggle is needed: under sync the running transport starts the player, which then stands at
  // 250 + 100 = 350 after one block.
  transport.samples = 250;
  const Signal synced = bench.Run(MakeConstant(1, 100, 0.0f));
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_EQ(player.GetPosition(), 350);
  bench.SetParam(P::kLoop, 1.0);
  transport.samples = 2300;
  (void)bench.Run(MakeConstant(1, 100, 0.0f));
  EXPECT_EQ(player.GetPosition(), 400) << "2300 mod 1000, one block on";
  bench.SetParam(P::kLoop, 0.0);
  // 5000 lies beyond the 1000 samples of the file, this time without the loop.
  transport.samples = 5000;
  (void)bench.Run(MakeConstant(1, 100, 0.0f));
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.GetPosition(), 0);
  bench.SetParam(P::kSync, 1.0);
  transport.playing = false;
  (void)bench.Run(MakeConstant(1, 100, 0.0f));
  EXPECT_FALSE(player.IsPlaying());
  transport.playing = true;
  (void)bench.Run(MakeConstant(1, 100, 0.0f));
  EXPECT_TRUE(player.IsPlaying());
  // The transport still reports 5000, yet the player has moved from 0 to 100, so its position is
  // not taken from the host in this mode.
  EXPECT_EQ(player.GetPosition(), 100) << "Playback leaves the position to the player";
  (void)synced;
}

TEST_F(AudioPlayer, BypassPausesAndUnbypassRestarts)
{
  Make(kRampCommand);
  P player(1);
  CEffectBench bench(player, kRate, 100);
  Load(player, Path("ramp.wav"));
  TogglePlay(bench);
  (void)bench.Run(MakeConstant(1, 300, 0.0f));
  player.SetBypass(true);
  EXPECT_FALSE(player.IsPlaying());
  player.SetBypass(false);
  // No block runs between the calls, so bypass takes effect at once. The file starts again at 0
  // and does not go on from 300.
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_EQ(player.GetPosition(), 0);
}

// A FLAC file made by flac plays its samples exactly; the title tag is the
// info, and a WAV file without one shows its name.
TEST_F(AudioPlayer, FlacSamplesAndTitles)
{
  Make(kRampCommand);
  Make("flac -s -f -T TITLE=\"Ramp Take 3\" -o ramp.flac ramp.wav");
  P wav(1);
  CEffectBench wavBench(wav, kRate, 256);
  Load(wav, Path("ramp.wav"));
  // The name is shown without its folder and extension.
  EXPECT_STREQ(wav.GetOutputStringsValues().GetValue(0), "ramp");
  TogglePlay(wavBench);
  const Signal fromWav = wavBench.Run(MakeConstant(1, 1000, 0.0f));
  P flac(1);
  CEffectBench flacBench(flac, kRate, 256);
  Load(flac, Path("ramp.flac"));
  EXPECT_STREQ(flac.GetOutputStringsValues().GetValue(0), "Ramp Take 3");
  // The flag is what tells a reader of the output strings that the title has changed.
  EXPECT_TRUE(flac.GetOutputStringsDirtyFlags().GetAt(0)->IsDirty());
  TogglePlay(flacBench);
  EXPECT_EQ(flacBench.Run(MakeConstant(1, 1000, 0.0f)), fromWav);
  // Two silent outputs would be equal as well, so this makes sure that something was compared.
  EXPECT_GT(PeakOf(fromWav[0]), 0.4f);
}

// A file at another rate is converted as it plays: a 48 kHz 1 kHz tone at
// 44.1 kHz is still 1 kHz (numpy) and lasts as long.
TEST_F(AudioPlayer, AFileAtAnotherRateKeepsItsPitch)
{
  Make("sox -D -r 48000 -n -b 24 -c 1 tone.wav synth 1 sine 1000 gain -6");
  P player(1);
  CEffectBench bench(player, kRate, 512);
  Load(player, Path("tone.wav"));
  TogglePlay(bench);
  const Signal output = bench.Run(MakeConstant(1, 44100, 0.0f));
  const std::vector<double> measured = MeasurePeakFrequencies(output, kRate, 4410);
  ASSERT_EQ(measured.size(), 1u);
  // Played without conversion, the tone would come out at 1000 x 44100 / 48000 = 918.75 Hz, far
  // outside the tolerance.
  EXPECT_NEAR(measured[0], 1000.0, 0.5);
  // The position counts samples of the file, so one second of output moves it by about 48000 and
  // not 44100. The tolerance leaves room for what the conversion reads ahead.
  EXPECT_NEAR(static_cast<double>(player.GetPosition()), 48000.0, 200.0);
}

// "Info" and the log say which file and why.
TEST_F(AudioPlayer, AFileThatCannotBePlayedSaysWhy)
{
  Make("printf 'not audio' > broken.wav");
  // Trimming to a length of 0 leaves a valid header without audio, a failure that shows up after
  // the file has been opened.
  Make("sox -n -r 44100 -c 2 -b 16 empty.wav trim 0 0");
  Korva::CoreUtilities::CMemMessageLog log;
  // The log is a local object, so the thread must let go of it again before the test ends, as the
  // last line does.
  Korva::System::SetThreadMessageLog(&log);
  P player(1);
  CEffectBench bench(player, kRate, 256);
  const struct
  {
    const char* name;
    const char* reason;
  } cases[] = {
      {"missing.wav", "No such file or directory"},
      {"broken.wav", "Format not recognised"},
      {"empty.wav", "The audio file holds no frames."},
  };
  for (const auto& c : cases)
  {
    // The log and the player are shared by the three cases; starting from this count leaves out
    // the lines of the earlier ones.
    const int from = log.GetMessageCount();
    Load(player, Path(c.name));
    EXPECT_EQ(Status(player), P::kNoAudio) << c.name;
    const std::string info = player.GetOutputStringsValues().GetValue(0);
    // rfind with position 0 looks at the very start of the string, which makes this a test for the
    // prefix.
    EXPECT_EQ(info.rfind("Cannot play \"" + Path(c.name) + "\": ", 0), 0u) << info;
    EXPECT_NE(info.find(c.reason), std::string::npos) << info;
    // Comparing with a list of one line also fails if the same message is logged twice.
    EXPECT_EQ(Korva::Testing::LogLinesStartingWith(log, from, "Audio Player: "),
              std::vector<std::string>{"Audio Player: " + info});
    EXPECT_EQ(PeakOf(bench.Run(MakeSine(1, 256, 300.0, kRate, 0.5))[0]), 0.0f);
  }
  Korva::System::SetThreadMessageLog(nullptr);
}

TEST_F(AudioPlayer, AOneSampleFileHasItsPlayHeadAtTheStart)
{
  Make("sox -D -r 44100 -n -b 16 -c 1 one.wav synth 1s sine 441");
  P player(1);
  CEffectBench bench(player, kRate, 256);
  Load(player, Path("one.wav"));
  ASSERT_EQ(player.GetLength(), 1);
  (void)player.UpdateOutputParams();
  // The last index is 0 here, so a head worked out as position over last index would be 0 / 0. A
  // NaN would fail this comparison.
  EXPECT_EQ(player.GetPrivateOutputParamsValues().GetValue(P::kPlayHead), 0.0);
}

// A relative "File Path" (as stored for a file dropped from the documents
// folder) is found inside the user's documents folder.
TEST_F(AudioPlayer, ARelativePathIsFoundInTheDocumentsFolder)
{
  // The single quotes keep the shell from expanding $HOME, so the file holds it literally, as
  // user-dirs.dirs files do.
  Make("mkdir -p .config Docs/clips && printf 'XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\\n' > .config/user-dirs.dirs");
  Make(std::string(kRampCommand) + " && mv ramp.wav Docs/clips/ramp.wav");
  // Both variables are set before the player looks for the file, and point into the test folder,
  // so the documents folder of whoever runs the test plays no part.
  const Korva::Testing::CScopedVariable home("HOME", m_folder.GetPath());
  const Korva::Testing::CScopedVariable config("XDG_CONFIG_HOME", Path(".config"));
  P player(1);
  CEffectBench bench(player, kRate, 256);
  Load(player, "clips/ramp.wav");
  EXPECT_EQ(player.GetLength(), 1000);
  EXPECT_STREQ(player.GetOutputStringsValues().GetValue(0), "ramp");
}

// Playing a file at another rate, block after block, allocates nothing on
// the audio thread.
TEST_F(AudioPlayer, PlayingAllocatesNothing)
{
  Make("sox -D -r 48000 -n -b 16 -c 2 tone.wav synth 1 sine 1000 sine 500 gain -6");
  P player(2);
  CEffectBench bench(player, kRate, 256);
  Load(player, Path("tone.wav"));
  bench.SetParam(P::kLoop, 1.0);
  TogglePlay(bench);
  // Runs one block before counting, so that the first block's own work stays out of the count.
  bench.ProcessPrepared(256);
  Korva::Testing::CAllocationCounter counter;
  // 400 blocks of 256 are 102400 samples, about 2.3 seconds, so the one-second file also wraps
  // round while allocations are counted.
  for (int block = 0; block < 400; ++block)
  {
    bench.ProcessPrepared(256);
    (void)player.UpdateOutputParams();
    (void)player.UpdateOutputData();
  }
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  // A player that had stopped would pass the count without doing the work.
  EXPECT_TRUE(player.IsPlaying());
}

// Paths given one after another: the sound of an older one, arriving while a
// newer one loads, does not end the loading, and the newest file is the one
// that plays.
TEST_F(AudioPlayer, TheNewestPathWins)
{
  Make("sox -D -r 44100 -n -b 16 -c 1 short.wav synth 100s sine 441");
  Make("sox -D -r 44100 -n -b 16 -c 1 long.wav synth 3000s sine 441");
  // How far the worker gets between two paths differs from run to run, so the race is tried 20
  // times, with a new player each time.
  for (int round = 0; round < 20; ++round)
  {
    P player(1);
    CEffectBench bench(player, kRate, 256);
    CFilterProperties properties;
    properties.InitFromFilter(player);
    properties.ClearAllDirty();
    // The paths follow one another without a wait. One of them fails to load, so an error that
    // arrives late must not end the loading either.
    for (const char* name : {"short.wav", "missing.wav", "long.wav"})
    {
      TextItem* text = CFilterProperties::CreateTextItem(Path(name).c_str());
      properties.GetInputStringsValues().SetValue(0, text);
      text->Release();
      properties.GetFlags(kInputStringsGroup).GetItem(0).SetDirty();
      player.SetProperties(properties);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Blocks run during the wait, unlike in Load, so sounds can arrive while the audio side is at
    // work.
    while (player.IsLoading() && std::chrono::steady_clock::now() < deadline)
    {
      (void)bench.Run(MakeConstant(1, 64, 0.0f));
      (void)player.UpdateOutputParams();
    }
    ASSERT_FALSE(player.IsLoading());
    // The lengths tell the files apart: 100 would be the oldest path's sound, 3000 is the
    // newest's.
    EXPECT_EQ(player.GetLength(), 3000) << "round " << round;
  }
}

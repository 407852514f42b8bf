/*
 * Exercises a value that holds a plug-in together with its oversampling, tail, latency and
 * channel-map options. The tests set options before or after Load() creates the plug-in, then pass
 * an audio set-up or a map and look at what reached the plug-in. Two kinds of evidence are used:
 * the value's own counters and flags (reloads, lastReadChanged), and an SValueProbe held by shared
 * pointer, so that it can still be read once the value is destroyed. Later tests cover the state
 * lock, sharing of the plug-in between clones, and the answers of GetInterface.
 */
#include "Korva/Audio/PluginHost/Values/CAudioPluginPropertyValue.h"

#include "Common/Korva/Audio/PluginHost/PluginHostTestSupport.h"

#include "Korva/Audio/PluginHost/Values/CAudioPluginWrapper.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace Korva::Audio::PluginHost {
namespace {

using Testing::CTestPluginPropertyValue;
using Testing::SValueProbe;
using Testing::STestPluginShape;

// The arguments alone decide the result, so two calls with the same arguments give equal set-ups;
// the test that counts initialisations relies on that for its repeated InitAudio.
DSP::AudioInitSettings AudioSetUp(double sampleRate = 48000.0, int block = 256)
{
  DSP::AudioInitSettings settings;
  settings.sampleRate = sampleRate;
  settings.maxBlockSize = block;
  settings.inputsCount = 2;
  settings.outputsCount = 2;
  return settings;
}

// An offline ratio of 0.0 and an offline quality of -1 mean "not set", so their keys stay out of
// the stream. The other five keys are written even at their defaults.
TEST(CAudioPluginPropertyValue, StartsWithDefaultOptionsAndStoresOnlyTheSetOfflineOnes)
{
  CTestPluginPropertyValue value;
  EXPECT_EQ(value.GetOversamplingRatio(), 1.0);
  EXPECT_EQ(value.GetOversamplingQuality(), 1);
  EXPECT_EQ(value.GetOfflineOversamplingRatio(), 0.0);
  EXPECT_EQ(value.GetOfflineOversamplingQuality(), -1);
  EXPECT_FALSE(value.HasInfiniteTail());
  EXPECT_EQ(value.GetLatency(), -1);
  EXPECT_EQ(value.GetPlugin(), nullptr);
  Serialization::CMemDataObject stored;
  ASSERT_TRUE(value.SerializeTo(stored));
  for (const char* key : {"ioMap", "oversamplingRatio", "oversamplingQuality", "infiniteTail", "latency"})
    EXPECT_TRUE(stored.HasValue(key)) << key;
  EXPECT_FALSE(stored.HasValue("offRatio"));
  EXPECT_FALSE(stored.HasValue("offQuality"));
}

struct SOptionsCase
{
  double ratio;
  int quality;
  double offRatio;
  int offQuality;
  bool infiniteTail;
  int latency;
  // Below 0 the map stays as constructed, so the cases also cover a map nobody touched.
  int mapInputs;
};

TEST(CAudioPluginPropertyValue, OptionsSurviveSaveRestoreAndClone)
{
  // The third and fourth cases set one offline option and leave the other unset, so neither may
  // depend on the other when stored. Latency 0 in the third must come back as 0 and not turn into
  // the unset -1.
  const SOptionsCase cases[] = {{1.0, 1, 0.0, -1, false, -1, -1}, {2.0, 0, 4.0, 2, true, 128, 1},
                                {16.0, 2, 0.0, 1, false, 0, 2}, {1.0, 1, 8.0, -1, true, 7, -1}};
  for (const SOptionsCase& c : cases)
  {
    CTestPluginPropertyValue value;
    value.SetOversampling(c.ratio, c.quality);
    value.SetOfflineOversampling(c.offRatio, c.offQuality);
    value.SetInfiniteTail(c.infiniteTail);
    value.SetLatency(c.latency);
    DSP::CProcessorIOMap map;
    if (c.mapInputs >= 0)
      map.SetInputsCount(c.mapInputs);
    value.SetIOMap(map);

    Serialization::CMemDataObject stored;
    ASSERT_TRUE(value.SerializeTo(stored));
    CTestPluginPropertyValue restored;
    ASSERT_TRUE(restored.DeSerializeFrom(stored));
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(value.Clone());
    // The clone is known by its base type alone, so it is reached through GetInterface, which may
    // answer null; hence the check before the pointer is used.
    for (const CAudioPluginPropertyValue* copy :
         {static_cast<const CAudioPluginPropertyValue*>(&restored),
          static_cast<const CAudioPluginPropertyValue*>(
              clone->GetInterface(CAudioPluginPropertyValue::GetClassInterfaceId()))})
    {
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->GetOversamplingRatio(), c.ratio);
      EXPECT_EQ(copy->GetOversamplingQuality(), c.quality);
      EXPECT_EQ(copy->GetOfflineOversamplingRatio(), c.offRatio);
      EXPECT_EQ(copy->GetOfflineOversamplingQuality(), c.offQuality);
      EXPECT_EQ(copy->HasInfiniteTail(), c.infiniteTail);
      EXPECT_EQ(copy->GetLatency(), c.latency);
      EXPECT_TRUE(copy->GetIOMap() == map);
    }
  }
}

// In a full stream a missing key means the default, so reading an empty one undoes the options set
// before it. The second read finds the defaults already in place and must not report a change.
TEST(CAudioPluginPropertyValue, ReadingAFullStreamWithoutOptionsRestoresTheDefaults)
{
  CTestPluginPropertyValue value;
  value.SetOversampling(4.0, 2);
  value.SetLatency(12);
  value.SetInfiniteTail(true);
  Serialization::CMemDataObject empty;
  ASSERT_TRUE(value.DeSerializeFrom(empty));
  EXPECT_TRUE(value.lastReadChanged);
  EXPECT_EQ(value.GetOversamplingRatio(), 1.0);
  EXPECT_EQ(value.GetLatency(), -1);
  EXPECT_FALSE(value.HasInfiniteTail());
  ASSERT_TRUE(value.DeSerializeFrom(empty));
  EXPECT_FALSE(value.lastReadChanged) << "defaults again change nothing";
}

TEST(CAudioPluginPropertyValue, AnIncrementalStreamWithoutOptionsChangesNothing)
{
  CTestPluginPropertyValue value;
  value.SetOversampling(4.0, 2);
  value.SetLatency(12);
  Serialization::CIncrementalMemDataObject increment(nullptr, true, nullptr);
  // Guards the test itself: were the stream a full one, its missing keys would mean defaults, not
  // "unchanged".
  ASSERT_TRUE(increment.IsIncremental());
  ASSERT_TRUE(value.DeSerializeFrom(increment));
  EXPECT_FALSE(value.lastReadChanged);
  EXPECT_EQ(value.GetOversamplingRatio(), 4.0);
  EXPECT_EQ(value.GetLatency(), 12);
}

struct SWrapCase
{
  double ratio;
  double offRatio;
  bool wrapped;
};

TEST(CAudioPluginPropertyValue, WrapsThePluginOnlyWhenAnyRatioOversamples)
{
  // An offline ratio of 0.0 is unset and 1.0 is set without oversampling; neither calls for a
  // wrapper. In the last case the realtime ratio of 2.0 is enough, although offline runs at 1.0.
  const SWrapCase cases[] = {{1.0, 0.0, false}, {1.0, 1.0, false}, {1.0, 2.0, true}, {2.0, 0.0, true}, {2.0, 1.0, true}};
  for (const SWrapCase& c : cases)
  {
    CTestPluginPropertyValue value;
    value.SetOversampling(c.ratio, 1);
    value.SetOfflineOversampling(c.offRatio, -1);
    value.Load();
    ASSERT_NE(value.GetPlugin(), nullptr);
    EXPECT_EQ(dynamic_cast<CAudioPluginWrapper*>(value.GetPlugin()->Get()) != nullptr, c.wrapped)
        << c.ratio << " / " << c.offRatio;
    // The plug-in interface must lead to the outermost object, which is the wrapper where there is
    // one, or callers would bypass the oversampling.
    EXPECT_EQ(value.GetInterface(CAudioPluginPropertyValue::GetPluginInterfaceId()),
              static_cast<void*>(value.GetPlugin()->Get()));
  }
}

TEST(CAudioPluginPropertyValue, ReloadsOnlyWhenTheOversamplingChanges)
{
  CTestPluginPropertyValue value;
  value.Load();
  // These two calls repeat the values the object starts with, so they must cost no reload; the two
  // further down each change something and add one.
  value.SetOversampling(1.0, 1);
  value.SetOfflineOversampling(0.0, -1);
  EXPECT_EQ(value.reloads, 0);
  value.SetOversampling(2.0, 1);
  EXPECT_EQ(value.reloads, 1);
  value.SetOfflineOversampling(4.0, 2);
  EXPECT_EQ(value.reloads, 2);
}

// Load() alone leaves the plug-in uninitialised, as no sample rate is known yet. An equal set-up
// is then ignored, while a new rate by itself is enough to initialise again.
TEST(CAudioPluginPropertyValue, InitialisesOnlyForARealSetUpAndOnlyWhenItChanges)
{
  auto probe = std::make_shared<SValueProbe>();
  CTestPluginPropertyValue value({}, probe);
  value.Load();
  EXPECT_EQ(probe->initializations, 0) << "sample rate 0: audio not set up";
  value.InitAudio(AudioSetUp());
  EXPECT_EQ(probe->initializations, 1);
  EXPECT_EQ(probe->lastSampleRate, 48000.0);
  EXPECT_EQ(probe->lastSettings.maxBlockSize, 256);
  EXPECT_EQ(probe->lastSettings.changeSlots, 2);
  EXPECT_FALSE(probe->lastSettings.resetToDefaults);
  value.InitAudio(AudioSetUp());
  EXPECT_EQ(probe->initializations, 1);
  value.InitAudio(AudioSetUp(96000.0));
  EXPECT_EQ(probe->initializations, 2);
}

TEST(CAudioPluginPropertyValue, TheChannelMapSetsAndCapsTheChannels)
{
  auto probe = std::make_shared<SValueProbe>();
  STestPluginShape shape;
  shape.inputs = 1;
  shape.outputs = 2;
  CTestPluginPropertyValue value(shape, probe);
  value.Load();
  DSP::AudioInitSettings setUp = AudioSetUp();
  // The map below sets inputs only, so this -1 must arrive untouched instead of being replaced by
  // the plug-in's 2 outputs. The inputs go the other way: the map asks for 2, the plug-in has 1,
  // and 1 is passed.
  setUp.outputsCount = -1;
  value.InitAudio(setUp);
  DSP::CProcessorIOMap map;
  map.SetInputsCount(2);
  value.SetIOMap(map);
  EXPECT_EQ(probe->lastSettings.inputChannels, 1) << "capped at the plug-in's inputs";
  EXPECT_EQ(probe->lastSettings.outputChannels, -1) << "left to the set-up";
  // Taken after the first SetIOMap, so the comparison isolates the second, equal map and does not
  // depend on how many initialisations came before.
  const int initializations = probe->initializations;
  value.SetIOMap(map);
  EXPECT_EQ(probe->initializations, initializations);
}

TEST(CAudioPluginPropertyValue, NestsOverThePluginsStateLock)
{
  auto probe = std::make_shared<SValueProbe>();
  CTestPluginPropertyValue value({}, probe);
  // With no plug-in there is nothing to unlock and the count must not go below 0. After Load the
  // count runs 1, 2, 1, 0, and the surplus Unlock leaves it at 0; the plug-in's lock is let go
  // when the count reaches 0, not at the first Unlock.
  value.Unlock();
  EXPECT_EQ(value.GetLockCount(), 0);
  value.Load();
  value.Lock();
  value.Lock();
  value.Unlock();
  EXPECT_EQ(probe->stateLock.held, 1);
  value.Unlock();
  EXPECT_EQ(probe->stateLock.held, 0);
  value.Unlock();
  EXPECT_EQ(probe->stateLock.held, 0);
  EXPECT_EQ(value.GetLockCount(), 0);
}

TEST(CAudioPluginPropertyValue, ReplacingOrDestroyingALockedValueUnlocksTheOldPlugin)
{
  auto probe = std::make_shared<SValueProbe>();
  {
    CTestPluginPropertyValue value({}, probe);
    value.Load();
    value.Lock();
    value.Lock();
    // Replacing the plug-in drops both outstanding locks at once, count included, so the caller's
    // matching Unlock calls become surplus ones.
    value.Load();
    EXPECT_EQ(probe->stateLock.held, 0);
    EXPECT_EQ(value.GetLockCount(), 0);
    // Left locked on purpose: the destructor at the end of this scope has to release it.
    value.Lock();
  }
  EXPECT_EQ(probe->stateLock.held, 0);
}

TEST(CAudioPluginPropertyValue, ClonesShareThePluginUntilTheLastIsGone)
{
  auto probe = std::make_shared<SValueProbe>();
  auto value = std::make_unique<CTestPluginPropertyValue>(STestPluginShape{}, probe);
  value->Load();
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(value->Clone());
  // Sharing the plug-in does not make the two values equal, although both hand out the same
  // plug-in pointer.
  EXPECT_FALSE(value->IsEqual(*clone));
  EXPECT_EQ(clone->GetInterface(CAudioPluginPropertyValue::GetPluginInterfaceId()),
            value->GetInterface(CAudioPluginPropertyValue::GetPluginInterfaceId()));
  value.reset();
  EXPECT_EQ(probe->destroyed, 0);
  clone.reset();
  EXPECT_EQ(probe->destroyed, 1);
}

TEST(CAudioPluginPropertyValue, AnswersItsInterfacesAndTheStateLockOnlyWhenThereIsOne)
{
  auto probe = std::make_shared<SValueProbe>();
  CTestPluginPropertyValue value({}, probe);
  const CTestPluginPropertyValue& constValue = value;
  EXPECT_EQ(value.GetInterface(nullptr), nullptr);
  EXPECT_EQ(constValue.GetInterface(nullptr), nullptr);
  EXPECT_EQ(value.GetInterface("{00000000-0000-0000-0000-000000000000}"), nullptr);
  EXPECT_NE(value.GetInterface(IAudioPluginPropertyValue::GetInterfaceId()), nullptr);
  EXPECT_NE(value.GetInterface(IAudioProcessingOptions::GetInterfaceId()), nullptr);
  EXPECT_EQ(value.GetInterface(IAudioPluginPropertyValue::GetIOMapInterfaceId()), &value.GetIOMap());
  EXPECT_EQ(value.GetInterface(CAudioPluginPropertyValue::GetPluginInterfaceId()), nullptr);
  EXPECT_EQ(value.GetInterface(DataModel::IObjectStateLock::GetInterfaceId()), nullptr) << "no plug-in";
  value.Load();
  EXPECT_NE(value.GetInterface(DataModel::IObjectStateLock::GetInterfaceId()), nullptr);
  EXPECT_EQ(constValue.GetInterface(DataModel::IObjectStateLock::GetInterfaceId()), nullptr) << "const form";
  // Changed after Load to show that the value asks the plug-in for its state lock at the time of
  // the call and does not keep an earlier answer.
  probe->withStateLock = false;
  EXPECT_EQ(value.GetInterface(DataModel::IObjectStateLock::GetInterfaceId()), nullptr);
}

// Both threads nest their locks on one value. If the count and the plug-in's lock could change out
// of step, or an update were lost, one of the two would end away from 0. The joins must come
// before the checks and before the value goes, since the lambda holds it by reference.
TEST(CAudioPluginPropertyValue, LocksFromSeveralThreadsCountWithoutARace)
{
  auto probe = std::make_shared<SValueProbe>();
  CTestPluginPropertyValue value({}, probe);
  value.Load();
  auto hammer = [&value] {
    for (int i = 0; i < 20000; ++i)
    {
      value.Lock();
      value.Unlock();
    }
  };
  std::thread a(hammer), b(hammer);
  a.join();
  b.join();
  EXPECT_EQ(value.GetLockCount(), 0);
  EXPECT_EQ(probe->stateLock.held, 0);
}

} // namespace
} // namespace Korva::Audio::PluginHost

/*
 * Takes audio property values through saving, loading, cloning and rate changes, and then through
 * WAV files on disk. A value keeps the data it loaded apart from its current data; the two part
 * when its rate is set to something other than the loaded one, so the tests compare pointers to
 * tell sharing from conversion. Saving to a data object writes the loaded data, while the file
 * saver writes the current data. The later tests reuse Tone to put a file in a test folder and
 * read it back through loaders made by class id or by metadata name.
 */
#include "AudioDataTestSupport.h"

#include <Korva/Audio/IO/CAudioDataPropertyValue.h>
#include <Korva/Runtime/CObjectsFactory.h>
#include <Korva/Serialization/DataObjects/CMemDataObject.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio {
namespace {

using DataModel::Objects::IDynamicPropertyValue;

// Makes a planar tone whose channels differ, so that swapped channels would not compare equal: at
// sample 1 channel 0 has 3/17 - 0.5 and channel 1 has 4/17 - 0.5. Values run from -0.5 to 16/17 -
// 0.5. The result is a bare pointer: the file tests put it in a unique_ptr, the others pass it to
// a property value and do not delete it.
IAudioData* Tone(double rate, int channels = 2, uint64_t samples = 441)
{
  auto* data = new CAudioData();
  EXPECT_TRUE(data->AllocatePlanar(channels, samples));
  for (int c = 0; c < channels; ++c)
    for (uint64_t i = 0; i < samples; ++i)
      data->GetChannels()[c].GetWriteData()[i] = static_cast<float>((i * (c + 3)) % 17) / 17.0f - 0.5f;
  data->SetSampleRate(rate);
  return data;
}

using Testing::CKeyRecorder;

// Compares the whole list of keys, so a missing, extra or moved key fails. A value with no data
// stops after "isNull"; a mono value goes on with the format, the samples and one group of keys
// for its channel.
TEST(CAudioDataPropertyValue, SavedKeysComeInTheirOrder)
{
  const struct
  {
    const char* name;
    IAudioData* data;
    std::vector<std::string> keys;
  } cases[] = {
    {"empty", nullptr, {"autoResample", "isNull"}},
    {"mono", Tone(44100, 1, 4),
     {"autoResample", "isNull", "channelsCount", "samplesCount", "sampleRate", "interleaved", "silent", "samples",
      "audioChannel0Silent", "audioChannel0Increment", "audioChannel0Offset"}},
  };
  for (const auto& c : cases)
  {
    CAudioDataPropertyValue value(c.data, /*autoResample=*/true);
    CKeyRecorder recorder;
    EXPECT_TRUE(value.SerializeTo(recorder));
    EXPECT_EQ(recorder.keys, c.keys) << c.name;
  }
}

// The state of a plug-in ("Init") and a preset ("Preset") are XML documents:
// the value goes through the text and comes back equal, with its rate.
TEST(CAudioDataPropertyValue, SavesAndLoadsThroughInitAndPresetDocuments)
{
  // Eight combinations run. The inner list is built anew for every pass of the middle loop, so no
  // two values get the same tone. The cast of nullptr gives both entries of the list one type,
  // which the braces need.
  for (const char* root : {"Init", "Preset"})
    for (bool autoResample : {true, false})
      for (IAudioData* data : {Tone(48000), static_cast<IAudioData*>(nullptr)})
      {
        CAudioDataPropertyValue value(data, autoResample);
        Serialization::CXmlDataObject document(root);
        ASSERT_TRUE(value.SerializeTo(document));
        // SaveToString hands back an array that the caller frees with delete[]; the text is copied
        // first because loading needs it afterwards.
        char* text = nullptr;
        ASSERT_TRUE(document.SaveToString(text));
        const std::string saved(text);
        delete[] text;

        Serialization::CXmlDataObject loaded(root);
        ASSERT_TRUE(loaded.LoadFromString(saved.c_str(), saved.size()));
        // Starts with the opposite flag, so the match at the end can come only from the document.
        CAudioDataPropertyValue back(!autoResample);
        ASSERT_TRUE(back.DeSerializeFrom(loaded)) << root;
        EXPECT_TRUE(back.IsEqual(value)) << root;
        EXPECT_EQ(back.IsAutoResample(), autoResample);
        // The sample rate interface is offered just by values that follow the processing rate; a
        // value with autoResample off answers null.
        EXPECT_EQ(back.GetInterface(DSP::ISampleRate::GetInterfaceId()) != nullptr, autoResample);
        if (data != nullptr)
        {
          EXPECT_EQ(back.GetSampleRate(), 48000);
        }
        else
        {
          EXPECT_EQ(back.GetCurrent(), nullptr);
        }
      }
}

TEST(CAudioDataPropertyValue, ClonesShareTheirDataUntilTheirRatesPart)
{
  CAudioDataPropertyValue value(Tone(44100), /*autoResample=*/true);
  std::unique_ptr<IDynamicPropertyValue> first(value.Clone());
  auto* clone = static_cast<CAudioDataPropertyValue*>(first->GetInterface(CAudioDataPropertyValue::GetClassId()));
  ASSERT_NE(clone, nullptr);
  // Equal pointers, not merely equal samples: cloning copies no audio.
  EXPECT_EQ(clone->GetCurrent(), value.GetCurrent());
  EXPECT_TRUE(clone->IsEqual(value));

  // A rate of its own: this clone converts, the original keeps its data.
  clone->SetSampleRate(48000);
  // This bare pointer outlives the clone's own use of the copy, because the second clone made
  // below holds the same copy to the end of the test.
  const IAudioData* converted = clone->GetCurrent();
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted->GetSampleRate(), 48000);
  EXPECT_EQ(value.GetCurrent(), value.GetLoaded());
  EXPECT_EQ(clone->GetLoaded(), value.GetLoaded());
  // The same rate again converts nothing; clones of it share the copy.
  clone->SetSampleRate(48000);
  EXPECT_EQ(clone->GetCurrent(), converted);
  std::unique_ptr<IDynamicPropertyValue> second(clone->Clone());
  EXPECT_EQ(static_cast<const IAudioData*>(second->GetInterface(IAudioData::GetInterfaceId())), converted);
  // The clone's own rate change leaves the shared copy to the other.
  clone->SetSampleRate(96000);
  EXPECT_EQ(static_cast<const IAudioData*>(second->GetInterface(IAudioData::GetInterfaceId())), converted);
  // Back to the loaded rate: the copy goes.
  clone->SetSampleRate(44100);
  EXPECT_EQ(clone->GetCurrent(), clone->GetLoaded());
  // Deletes the first clone, so the pointer named clone is dead from here on.
  first.reset();
  EXPECT_EQ(converted->GetSampleRate(), 48000);  // still held by the second clone

  // Saved data is the loaded data, whatever the clone converted to.
  auto* other = static_cast<CAudioDataPropertyValue*>(second->GetInterface(CAudioDataPropertyValue::GetClassId()));
  // The second clone's current data runs at 48000, yet the document must give 44100, the rate of
  // the loaded data.
  Serialization::CMemDataObject document;
  ASSERT_TRUE(other->SerializeTo(document));
  double savedRate = 0;
  EXPECT_TRUE(document.ReadDouble("sampleRate", savedRate));
  EXPECT_EQ(savedRate, 44100);
}

TEST(CAudioDataPropertyValue, AFailedReadLeavesTheValueEmpty)
{
  // Begins with real data, to show that a failed read drops the old data instead of keeping it.
  CAudioDataPropertyValue value(Tone(44100), /*autoResample=*/true);
  Serialization::CMemDataObject document;
  document.WriteBool("autoResample", true);
  document.WriteBool("isNull", false);
  document.WriteInt("channelsCount", 2);  // no samples count, no rate
  EXPECT_FALSE(value.DeSerializeFrom(document));
  EXPECT_EQ(value.GetCurrent(), nullptr);
  EXPECT_EQ(value.GetLoaded(), nullptr);
  // The value's own rate survives the failed read, although no data is left.
  EXPECT_EQ(value.GetSampleRate(), 44100);
}

TEST(CDSPAudioDataPropertyValue, ClonesOwnTheirSamples)
{
  std::vector<float> producer = {0.5f, -0.5f, 0.25f, -0.25f};
  auto value = std::make_unique<CDSPAudioDataPropertyValue>();
  CAudioData& data = value->GetData();
  data.GetChannels().SetSize(2);
  // Both channels view the producer's four floats with a stride of 2: channel 0 sees 0.5 and 0.25,
  // channel 1 sees -0.5 and -0.25. The channel count has to be set before a channel can be
  // indexed.
  data.GetChannels()[0].Attach(producer.data(), 2, 0, 2);
  data.GetChannels()[1].Attach(producer.data(), 2, 1, 2);
  data.SetSampleRate(32000);
  ASSERT_TRUE(data.SetSamplesCount(2));

  std::unique_ptr<IDynamicPropertyValue> clone(value->Clone());
  EXPECT_TRUE(value->IsEqual(*clone));
  EXPECT_NE(clone->GetInterface(DSP::ISampleRate::GetInterfaceId()), nullptr);
  // The clone is of another class than its source: it reports the class id of the value that holds
  // its own data.
  EXPECT_STREQ(clone->GetTypeId(), CAudioDataPropertyValue::GetClassId());
  Serialization::CMemDataObject empty;
  EXPECT_FALSE(value->DeSerializeFrom(empty));
  // The producer's memory goes; the clone keeps its own samples.
  value.reset();
  // Overwrites the samples before giving the memory up, so that a clone still viewing them would
  // show 9 instead of -0.25.
  producer.assign(4, 9.0f);
  producer.clear();
  producer.shrink_to_fit();
  const auto* cloned = static_cast<const IAudioData*>(clone->GetInterface(IAudioData::GetInterfaceId()));
  ASSERT_NE(cloned, nullptr);
  // An index of one stride is the second sample of channel 1, whatever layout the clone chose.
  EXPECT_EQ(cloned->GetStreams().GetAt(1)->GetReadData()[cloned->GetStreams().GetAt(1)->GetStride()], -0.25f);
}

TEST(CAudioDataPropertyValue, FactoriesCreateTheValuesByClassId)
{
  for (const char* classId : {CAudioDataPropertyValue::GetClassId(), CDSPAudioDataPropertyValue::GetClassId()})
  {
    Runtime::IObjectFactory* factory =
      Runtime::GetObjectFactory(classId, DataModel::Objects::IDynamicPropertyValue::GetInterfaceId());
    ASSERT_NE(factory, nullptr) << classId;
    std::unique_ptr<IDynamicPropertyValue> value(static_cast<IDynamicPropertyValue*>(
      factory->CreateObject(classId, DataModel::Objects::IDynamicPropertyValue::GetInterfaceId())));
    ASSERT_NE(value, nullptr);
    // A value made by the factory reports the id it was asked for, unlike a clone of the DSP
    // value, which reports the other class.
    EXPECT_STREQ(value->GetTypeId(), classId);
  }
}

} // namespace
} // namespace Korva::Audio

#include "Support/TestFolder.h"

#include <Korva/Audio/IO/AudioFiles.h>
#include <Korva/Audio/IO/CAudioFilePropertyLoaders.h>
#include <Korva/CoreUtilities/CMemMessageLog.h>
#include <Korva/System/Threads/CThread.h>
#include <Support/LogLines.h>
#include <Korva/DataModel/Objects/Params/CMTSharedMetadata.h>

namespace Korva::Audio {
namespace {

// A value saved as a file and loaded by the loaders, with and without
// following the processing rate; the saver writes the converted copy.
TEST(CAudioFilePropertyLoader, LoadsAndSavesValuesThroughFiles)
{
  Testing::CTestFolder folder;
  std::unique_ptr<IAudioData> tone(Tone(44100));
  ASSERT_TRUE(SaveAudioFile(folder.Join("tone.wav").c_str(), *tone));

  const struct
  {
    const char* classId;
    bool autoResample;
  } loaders[] = {{CAudioFilePropertyLoader::GetClassId(), true},
                 {CAudioFilePropertyLoaderNoResample::GetClassId(), false}};
  for (const auto& l : loaders)
  {
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValueLoader> loader(
      static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(
        Runtime::CreateObject(l.classId, DataModel::Objects::IDynamicPropertyValueLoader::GetInterfaceId())));
    ASSERT_NE(loader, nullptr);
    // What gives no value is told to the log, with the file and the reason.
    CoreUtilities::CMemMessageLog log;
    // The log is a local object set for this thread, so it has to be unset before it goes out of
    // scope at the end of the pass.
    System::SetThreadMessageLog(&log);
    EXPECT_EQ(loader->Load(folder.Join("missing.wav").c_str()), nullptr);
    // No such file was written: the folder holds just tone.wav at this point.
    EXPECT_EQ(loader->Load(folder.Join("tone.mp3").c_str()), nullptr);
    System::SetThreadMessageLog(nullptr);
    const std::vector<std::string> told = Testing::LogLinesStartingWith(log, 0, "Audio file: cannot load \"");
    ASSERT_EQ(told.size(), 2u);
    // A search from position 0 backwards can match only at the start, so this tests a prefix and
    // leaves the system's reason after the colon open.
    EXPECT_EQ(told[0].rfind("Audio file: cannot load \"" + folder.Join("missing.wav") + "\": The audio file cannot be read: ", 0), 0u)
        << told[0];
    std::unique_ptr<IDynamicPropertyValue> value(loader->Load(folder.Join("tone.wav").c_str()));
    ASSERT_NE(value, nullptr);
    auto* audio = static_cast<CAudioDataPropertyValue*>(value->GetInterface(CAudioDataPropertyValue::GetClassId()));
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->IsAutoResample(), l.autoResample);
    EXPECT_EQ(audio->GetSampleRate(), 44100);
    EXPECT_EQ(audio->GetCurrent()->GetSamplesCount(), 441u);
  }

  CAudioDataPropertyValue value(Tone(44100), /*autoResample=*/true);
  // Twice the loaded rate: the current data is now a converted copy, and the file read back below
  // has 88200 to show that this copy was written.
  value.SetSampleRate(88200);
  CAudioFilePropertySaver saver;
  ASSERT_TRUE(saver.Save(value, folder.Join("converted.wav").c_str()));
  std::unique_ptr<CAudioData> saved(LoadAudioFile(folder.Join("converted.wav").c_str(), nullptr, 1, -1));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->GetSampleRate(), 88200);
  CAudioDataPropertyValue empty;
  // A value without data has nothing to write, and the saver reports failure.
  EXPECT_FALSE(saver.Save(empty, folder.Join("empty.wav").c_str()));
}

// A property's metadata names the loader of each audio file extension; the
// loader it makes follows the processing rate or not as registered.
TEST(CAudioFilePropertyLoader, MetadataNamesTheLoaderOfEachExtension)
{
  using DataModel::Objects::IDynamicPropertyValueLoader;
  Testing::CTestFolder folder;
  std::unique_ptr<IAudioData> tone(Tone(44100));
  ASSERT_TRUE(SaveAudioFile(folder.Join("tone.wav").c_str(), *tone));

  for (const bool autoResample : {true, false})
  {
    DataModel::Objects::CMTSharedMetadata metadata;
    RegisterAudioFileLoaders(metadata, autoResample);
    for (const char* name :
         {"wav_file_loader", "flac_file_loader", "mp3_file_loader", "aiff_file_loader", "aif_file_loader"})
    {
      void* made = metadata.CreateObject(name, IDynamicPropertyValueLoader::GetInterfaceId(), nullptr);
      ASSERT_NE(made, nullptr) << name;
      auto* loader = static_cast<IDynamicPropertyValueLoader*>(made);
      // Loaders of all five names read the same WAV file, so the extension in a name picks a
      // loader but does not limit what that loader can read.
      std::unique_ptr<IDynamicPropertyValue> value(loader->Load(folder.Join("tone.wav").c_str()));
      ASSERT_NE(value, nullptr) << name;
      auto* audio = static_cast<CAudioDataPropertyValue*>(value->GetInterface(CAudioDataPropertyValue::GetClassId()));
      ASSERT_NE(audio, nullptr);
      EXPECT_EQ(audio->IsAutoResample(), autoResample) << name;
      // The metadata made the loader and takes it back, under the same interface id it was asked
      // for; the value it loaded is owned separately.
      EXPECT_TRUE(metadata.ReleaseObject(made, IDynamicPropertyValueLoader::GetInterfaceId()));
    }
    // Names compare exactly, and a loader is made only for its interface.
    EXPECT_EQ(metadata.CreateObject("WAV_file_loader", IDynamicPropertyValueLoader::GetInterfaceId(), nullptr), nullptr);
    EXPECT_EQ(metadata.CreateObject("ogg_file_loader", IDynamicPropertyValueLoader::GetInterfaceId(), nullptr), nullptr);
    EXPECT_EQ(metadata.CreateObject("wav_file_loader", DataModel::Objects::IDynamicPropertyValueSaver::GetInterfaceId(),
                                    nullptr),
              nullptr);
  }
}

} // namespace
} // namespace Korva::Audio

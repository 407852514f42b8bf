#include <Korva/Audio/IO/AudioDataSerialization.h>
#include <Korva/Audio/IO/CAudioData.h>
#include <Korva/Audio/IO/CAudioDataSerializer.h>
#include <Korva/Serialization/CMemDataObject.h>

#include <gtest/gtest.h>


// The saved form of audio data is defined with the audio-data property
// values; until that lands this test stands in with a form of one value, the
// rate under "sampleRate". The two stand-in definitions below go when the real
// ones are linked (the program then fails to link with both).
namespace Korva::Audio {
namespace {

int gLiveData = 0;

class CFakeAudioData : public CAudioData
{
public:
  explicit CFakeAudioData(double rate)
  {
    SetSampleRate(rate);
    ++gLiveData;
  }
  ~CFakeAudioData() override { --gLiveData; }
};

} // namespace

bool SerializeAudioData(Serialization::IWriteDataStream& stream, const IAudioData& data)
{
  return stream.WriteDouble("sampleRate", data.GetSampleRate());
}

IAudioData* DeSerializeAudioData(const Serialization::IReadDataStream& stream, IAudioData*)
{
  double rate = 0;
  return stream.ReadDouble("sampleRate", rate) ? new CFakeAudioData(rate) : nullptr;
}

namespace {

TEST(CAudioDataSerializerTest, WritesOnlyWhenItHoldsData)
{
  Serialization::CMemDataObject stream;
  EXPECT_FALSE(CAudioDataSerializer().SerializeTo(stream));
  CFakeAudioData data(48000);
  EXPECT_TRUE(CAudioDataSerializer(&data).SerializeTo(stream));
  EXPECT_TRUE(stream.GetValue("sampleRate")->IsEqual(48000.0));
}

TEST(CAudioDataSerializerTest, ReadingReportsWhetherAudioDataWasRead)
{
  Serialization::CMemDataObject stream;
  stream.WriteDouble("sampleRate", 44100);
  CAudioDataSerializer serializer(new CFakeAudioData(1));
  EXPECT_TRUE(serializer.DeSerializeFrom(stream));
  ASSERT_NE(nullptr, serializer.GetAudioData());
  EXPECT_EQ(44100, serializer.GetAudioData()->GetSampleRate());
  EXPECT_EQ(1, gLiveData); // the previous data was destroyed

  Serialization::CMemDataObject empty;
  EXPECT_FALSE(serializer.DeSerializeFrom(empty));
  EXPECT_EQ(nullptr, serializer.GetAudioData());
  EXPECT_EQ(0, gLiveData);
  EXPECT_FALSE(serializer.SerializeTo(empty));
}

} // namespace
} // namespace Korva::Audio

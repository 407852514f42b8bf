/*
 * Checks that the serializer writes nothing without audio data, and that reading tells by its
 * result and by the held pointer whether data arrived.
 */
#include <Korva/Audio/IO/AudioDataSerialization.h>
#include <Korva/Audio/IO/CAudioData.h>
#include <Korva/Audio/IO/CAudioDataSerializer.h>
#include <Korva/Serialization/DataObjects/CMemDataObject.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace Korva::Audio {
namespace {

TEST(CAudioDataSerializerTest, WritesOnlyWhenItHoldsData)
{
  Serialization::CMemDataObject stream;
  EXPECT_FALSE(CAudioDataSerializer().SerializeTo(stream));
  CAudioData data;
  data.SetSampleRate(48000);
  // Data with a rate but no channels still counts as data and is written.
  EXPECT_TRUE(CAudioDataSerializer(&data).SerializeTo(stream));
  EXPECT_TRUE(stream.GetValue("sampleRate")->IsEqual(48000.0));
}

TEST(CAudioDataSerializerTest, ReadingReportsWhetherAudioDataWasRead)
{
  Serialization::CMemDataObject stream;
  stream.WriteInt("channelsCount", 0);
  stream.WriteInt64("samplesCount", 0);
  stream.WriteDouble("sampleRate", 44100);
  CAudioDataSerializer serializer(new CAudioData());
  EXPECT_TRUE(serializer.DeSerializeFrom(stream));
  ASSERT_NE(nullptr, serializer.GetAudioData());
  EXPECT_EQ(44100, serializer.GetAudioData()->GetSampleRate());

  Serialization::CMemDataObject empty;
  // The serializer holds data from the read above; a failed read must leave it with none, so the
  // write that follows fails too.
  EXPECT_FALSE(serializer.DeSerializeFrom(empty));
  EXPECT_EQ(nullptr, serializer.GetAudioData());
  EXPECT_FALSE(serializer.SerializeTo(empty));
}

} // namespace
} // namespace Korva::Audio

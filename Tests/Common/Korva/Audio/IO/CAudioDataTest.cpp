/*
 * Checks who owns the samples when audio data is copied, converted to planar form, resized or
 * shared through a counted holder. Copying a CAudioData keeps its layout and its views, while
 * building one from the interface gives every channel with samples a buffer of its own.
 * MakeInterleaved supplies stereo data in which one channel owns the block and the other views it,
 * and Sample reads it through offset and stride.
 */
#include <Korva/Audio/IO/CAudioData.h>

#include <gtest/gtest.h>

#include <memory>

namespace Korva::Audio {
namespace {

// Interleaved stereo: channel 0 owns frames x 2 floats, channel 1 views them.
std::unique_ptr<CAudioData> MakeInterleaved(int frames)
{
  auto data = std::make_unique<CAudioData>();
  data->GetChannels().SetSize(2);
  float* buffer = new float[size_t(frames) * 2];
  // Frame f of channel c holds 2 * f + c, so a wrong offset or stride shows up as a wrong number.
  for (int i = 0; i < frames * 2; ++i)
    buffer[i] = float(i);
  // One channel alone may own the block; with two owners it would be deleted twice.
  data->GetChannels()[0].Attach(buffer, frames, 0, 2, /*owned=*/true);
  data->GetChannels()[1].Attach(buffer, frames, 1, 2, /*owned=*/false);
  data->SetSampleRate(48000);
  EXPECT_TRUE(data->SetSamplesCount(uint64_t(frames)));
  return data;
}

// Steps by the stride from the channel's first sample. For interleaved channel 1, index 5 reads
// float 1 + 5 * 2 of the block, which is 11.
float Sample(const Containers::IVector<DSP::IAudioStream>& streams, int channel, int index)
{
  const DSP::IAudioStream& stream = *streams.GetAt(channel);
  return stream.GetReadData()[index * stream.GetStride()];
}

TEST(CAudioDataTest, DefaultIsEmpty)
{
  CAudioData data;
  EXPECT_EQ(0, data.GetSampleRate());
  EXPECT_EQ(0u, data.GetSamplesCount());
  EXPECT_EQ(0, data.GetStreams().GetCount());
}

TEST(CAudioDataTest, CopyOfInterleavedDataOwnsItsSamples)
{
  auto source = MakeInterleaved(16);
  CAudioData copy(*source);
  // Kept for comparing addresses; the memory behind it is gone after the reset.
  const float* sourceBuffer = source->GetChannels()[0].GetBuffer();
  source.reset();
  ASSERT_EQ(2, copy.GetStreams().GetCount());
  EXPECT_NE(sourceBuffer, copy.GetChannels()[0].GetBuffer());
  // Channel 1 views the copy of channel 0's buffer, not the freed original.
  EXPECT_EQ(copy.GetChannels()[0].GetBuffer(), copy.GetChannels()[1].GetBuffer());
  for (int i = 0; i < 16; ++i)
  {
    EXPECT_EQ(float(2 * i), Sample(copy.GetStreams(), 0, i));
    EXPECT_EQ(float(2 * i + 1), Sample(copy.GetStreams(), 1, i));
  }
  EXPECT_EQ(48000, copy.GetSampleRate());
  EXPECT_EQ(16u, copy.GetSamplesCount());
}

// Where no channel owns its memory the copy owns none either, so the foreign memory has to outlive
// both objects.
TEST(CAudioDataTest, CopyOfViewsKeepsViewingForeignMemory)
{
  float foreign[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  CAudioData views;
  views.GetChannels().SetSize(1);
  views.GetChannels()[0].Attach(foreign, 8);
  ASSERT_TRUE(views.SetSamplesCount(8));
  CAudioData copy(views);
  EXPECT_EQ(foreign, copy.GetChannels()[0].GetBuffer());
  EXPECT_FALSE(copy.GetChannels()[0].IsOwned());
}

TEST(CAudioDataTest, PlanarCopyOfAnyAudioData)
{
  auto source = MakeInterleaved(8);
  source->GetChannels()[1].SetSilent(true);
  // The interface type picks the converting constructor; passing *source itself would pick the
  // copy constructor and keep the interleaved layout.
  const DSP::IAudioData& asInterface = *source;
  CAudioData planar(asInterface);
  ASSERT_EQ(2, planar.GetStreams().GetCount());
  for (int channel = 0; channel < 2; ++channel)
  {
    EXPECT_TRUE(planar.GetChannels()[channel].IsOwned());
    EXPECT_EQ(1, planar.GetChannels()[channel].GetStride());
    EXPECT_EQ(8, planar.GetChannels()[channel].GetSize());
  }
  EXPECT_EQ(float(2 * 5), Sample(planar.GetStreams(), 0, 5));
  // The silent mark is carried over along with the samples.
  EXPECT_TRUE(planar.GetChannels()[1].IsSilent());

  CAudioData empty;
  // Channels without buffers keep their count in the conversion, and get no buffers.
  empty.GetChannels().SetSize(3);
  CAudioData fromEmpty(static_cast<const DSP::IAudioData&>(empty));
  ASSERT_EQ(3, fromEmpty.GetStreams().GetCount());
  EXPECT_EQ(nullptr, fromEmpty.GetChannels()[2].GetBuffer());
}

// Channel sizes are 32-bit: longer data is refused instead of wrapping.
class CHugeAudioData : public DSP::IAudioData
{
public:
  double GetSampleRate() const override { return 44100; }
  // 2^31 is one more than a signed 32-bit size can hold. No samples stand behind it, so the
  // refusal has to come from the count.
  uint64_t GetSamplesCount() const override { return uint64_t(1) << 31; }
  const Containers::IVector<DSP::IAudioStream>& GetStreams() const override { return m_data.GetStreams(); }
  Containers::IVector<DSP::IAudioStream>& GetStreams() override { return m_data.GetStreams(); }

private:
  CAudioData m_data;
};

TEST(CAudioDataTest, RefusesMoreSamplesThanAChannelHolds)
{
  CAudioData data;
  EXPECT_FALSE(data.SetSamplesCount(CAudioData::kMaxSamplesCount + 1));
  // Cut to 32 bits this count would be 0 and look like an empty request, so it must be checked
  // before it is narrowed. The refusal leaves no channels behind.
  EXPECT_FALSE(data.AllocatePlanar(2, uint64_t(1) << 32));
  EXPECT_EQ(0, data.GetStreams().GetCount());
  // The limit itself is accepted; with no channels it needs no memory.
  EXPECT_TRUE(data.SetSamplesCount(CAudioData::kMaxSamplesCount));

  CHugeAudioData huge;
  // A constructor returns no result, so a refused copy shows as empty data.
  CAudioData copy(static_cast<const DSP::IAudioData&>(huge));
  EXPECT_EQ(0u, copy.GetSamplesCount());
  EXPECT_EQ(0, copy.GetStreams().GetCount());
}

TEST(CAudioDataTest, ChannelCountChangesKeepExistingChannels)
{
  CAudioData data;
  ASSERT_TRUE(data.AllocatePlanar(2, 4));
  // Marks the last sample of one channel and the first of the other, to see that both ends survive
  // the growth to four channels.
  data.GetChannels()[0].GetWriteData()[3] = 0.5f;
  data.GetChannels()[1].GetWriteData()[0] = -0.5f;
  data.GetChannels().SetSize(4);
  ASSERT_EQ(4, data.GetStreams().GetCount());
  EXPECT_EQ(0.5f, Sample(data.GetStreams(), 0, 3));
  EXPECT_EQ(-0.5f, Sample(data.GetStreams(), 1, 0));
  EXPECT_EQ(nullptr, data.GetChannels()[3].GetBuffer());
  data.GetChannels().SetSize(2);
  EXPECT_EQ(2, data.GetStreams().GetCount());
}

TEST(CAudioDataTest, GrowingInterleavedDataKeepsItsViewsOnTheBlock)
{
  auto data = MakeInterleaved(16);
  const float* block = data->GetChannels()[0].GetBuffer();
  // Beyond the capacity: the channel array moves its streams to new storage.
  data->GetChannels().SetSize(64);
  ASSERT_EQ(64, data->GetStreams().GetCount());
  EXPECT_EQ(block, data->GetChannels()[0].GetBuffer());
  // Ownership has to move along with the stream: if the old storage freed the block, the view in
  // channel 1 would point to deleted memory.
  EXPECT_TRUE(data->GetChannels()[0].IsOwned());
  EXPECT_EQ(block, data->GetChannels()[1].GetBuffer());
  for (int i = 0; i < 16; ++i)
  {
    EXPECT_EQ(float(2 * i), Sample(data->GetStreams(), 0, i));
    EXPECT_EQ(float(2 * i + 1), Sample(data->GetStreams(), 1, i));
  }
}

// Counts living CCountedAudioData objects, so that the test can see the moment of deletion.
int gLiveData = 0;

class CCountedAudioData : public CAudioData
{
public:
  CCountedAudioData() { ++gLiveData; }
  ~CCountedAudioData() override { --gLiveData; }
};

TEST(CAudioDataTest, HolderDeletesTheDataAtTheLastRelease)
{
  // The holder starts with one reference, and AddRef and Release return the new count: 2, then 1,
  // then 0, at which the data is deleted.
  auto* holder = new AudioDataHolder(new CCountedAudioData());
  EXPECT_EQ(1, gLiveData);
  EXPECT_EQ(2, holder->AddRef());
  EXPECT_EQ(1, holder->Release());
  EXPECT_EQ(1, gLiveData);
  EXPECT_EQ(0, holder->Release());
  EXPECT_EQ(0, gLiveData);

  // A holder of null is valid and counts in the same way, with no data to delete.
  auto* empty = new AudioDataHolder(static_cast<DSP::IAudioData*>(nullptr));
  EXPECT_EQ(nullptr, empty->GetPointer());
  EXPECT_EQ(0, empty->Release());
}

} // namespace
} // namespace Korva::Audio

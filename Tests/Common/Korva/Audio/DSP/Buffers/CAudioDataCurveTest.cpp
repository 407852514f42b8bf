/*
 * Checks a curve that maps a position from 0 to 1 onto audio samples and returns the mean over the
 * channels. The curve either owns its data outright or shares it through a reference-counted
 * holder, and this decides what a clone receives. Saving and loading go through a format object
 * registered in a static slot of the curve class. The helper classes supply in-memory audio, a
 * holder's value and such a format.
 */
#include "Korva/Audio/DSP/Buffers/CAudioDataCurve.h"
#include "Korva/Audio/DSP/Streams/CAudioStreams.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using Korva::Audio::CAudioDataCurve;
using Korva::Audio::IAudioData;
using Korva::Audio::DSP::CAudioStream;
using Korva::Audio::DSP::CAudioStreams;

namespace {

// Planar audio data over vectors: channel c, sample i = values[c][i].
class CTestAudioData : public IAudioData
{
public:
  // The member order matters: m_channels is sized from m_values, so m_values has to be initialised
  // first. The streams are built on pointers into the vectors, which must not be resized
  // afterwards.
  explicit CTestAudioData(std::vector<std::vector<float>> values, double sampleRate = 48000)
      : m_values(std::move(values)), m_sampleRate(sampleRate), m_channels(new CAudioStream[m_values.size()])
  {
    for (size_t c = 0; c < m_values.size(); ++c)
      m_channels[c] = CAudioStream(m_values[c].data(), int(m_values[c].size()));
    m_streams.Attach(int(m_values.size()), m_channels.get());
  }

  double GetSampleRate() const override { return m_sampleRate; }
  uint64_t GetSamplesCount() const override { return m_values.empty() ? 0 : m_values[0].size(); }
  const Korva::Containers::IVector<Korva::Audio::DSP::IAudioStream>& GetStreams() const override { return m_streams; }
  Korva::Containers::IVector<Korva::Audio::DSP::IAudioStream>& GetStreams() override { return m_streams; }
  const std::vector<std::vector<float>>& GetValues() const { return m_values; }

private:
  std::vector<std::vector<float>> m_values;
  double m_sampleRate;
  std::unique_ptr<CAudioStream[]> m_channels;
  CAudioStreams m_streams;
};

// Sample i of channel c is i + 1000·c, so the mean over two channels is 500 + i and an expected
// value shows directly which index was read. The caller takes ownership of the result.
CTestAudioData* Ramp(int channels, int samples)
{
  std::vector<std::vector<float>> values(static_cast<size_t>(channels));
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < samples; ++i)
      values[size_t(c)].push_back(float(i) + 1000.0f * float(c));
  return new CTestAudioData(std::move(values));
}

// An audio-data property value: answers the audio data interface.
class CAudioValue : public Korva::Runtime::IDynamicObject
{
public:
  explicit CAudioValue(IAudioData* data) : m_data(data) {}
  const void* GetInterface(const char* id) const override
  {
    // The pointer goes out as an untyped IAudioData pointer, so the receiver has to cast it back
    // to exactly that type. An unknown id gives null.
    return std::strcmp(id, IAudioData::GetInterfaceId()) == 0 ? m_data.get() : nullptr;
  }
  void* GetInterface(const char* id) override
  {
    return std::strcmp(id, IAudioData::GetInterfaceId()) == 0 ? m_data.get() : nullptr;
  }

private:
  std::unique_ptr<IAudioData> m_data;
};

using Holder = Korva::Core::RefCountItem<Korva::Runtime::IDynamicObject*>;

// A stand-in for the audio file layer's saved form: one channel's samples.
class CTestFormat : public Korva::Audio::IAudioDataFormat
{
public:
  bool Write(Korva::Serialization::IWriteDataStream& stream, const IAudioData& data) const override
  {
    // The cast holds only for data made by this test's own class. Just the first channel is
    // written, and the sample rate is not saved, so reading yields mono data at the default rate.
    const auto& values = static_cast<const CTestAudioData&>(data).GetValues()[0];
    return stream.WriteData("samples", values.data(), values.size() * sizeof(float));
  }
  IAudioData* Read(const Korva::Serialization::IReadDataStream& stream, IAudioData*) const override
  {
    void* bytes = nullptr;
    uint64_t size = 0;
    if (!stream.ReadData("samples", bytes, size))
      return nullptr;
    std::vector<float> values(size / sizeof(float));
    std::memcpy(values.data(), bytes, values.size() * sizeof(float));
    // ReadData hands over a buffer that the reader has to free, so the samples are copied out
    // first.
    delete[] static_cast<char*>(bytes);
    return new CTestAudioData({values});
  }
};

TEST(CAudioDataCurve, EvaluatesTheMeanOfTheChannels)
{
  CAudioDataCurve curve;
  EXPECT_EQ(curve.Evaluate(0.5), 0.0);
  curve.SetData(Ramp(2, 100));
  EXPECT_DOUBLE_EQ(curve.Evaluate(0), 500.0);
  EXPECT_DOUBLE_EQ(curve.Evaluate(1), 599.0);
  // The index is the position times the sample count, rounded down and held within the data: 0.505
  // · 100 = 50.5 reads sample 50, giving 550. Position 1 would be index 100 and reads the last
  // sample, 99. NaN reads the first.
  EXPECT_DOUBLE_EQ(curve.Evaluate(0.505), 550.0);
  EXPECT_DOUBLE_EQ(curve.Evaluate(-3), 500.0);
  EXPECT_DOUBLE_EQ(curve.Evaluate(1e300), 599.0);
  EXPECT_DOUBLE_EQ(curve.Evaluate(std::nan("")), 500.0);

  // The limit replaces the sample count in the index calculation, so position 1 now reads sample
  // 9. A limit above the real count has no effect, and 0 makes the curve evaluate as if empty.
  curve.SetSamplesLimit(10);
  EXPECT_DOUBLE_EQ(curve.Evaluate(1), 509.0);
  curve.SetSamplesLimit(1000);
  EXPECT_DOUBLE_EQ(curve.Evaluate(1), 599.0);
  curve.SetSamplesLimit(0);
  EXPECT_EQ(curve.Evaluate(0.5), 0.0);

  CAudioDataCurve mono;
  mono.SetData(Ramp(1, 10));
  EXPECT_DOUBLE_EQ(mono.Evaluate(0.35), 3.0);
}

TEST(CAudioDataCurve, HoldersAreSharedByClonesAndOwnedDataIsNot)
{
  // The new holder starts with one reference, which belongs to the test and is given up by the
  // Release below.
  auto* holder = new Holder(new CAudioValue(Ramp(2, 100)));
  {
    CAudioDataCurve curve;
    curve.SetDataHolder(holder);
    EXPECT_EQ(holder->GetRefCount(), 2);
    // Setting the same holder again must leave the count at 2; an extra reference would keep the
    // holder alive after the curve is gone.
    curve.SetDataHolder(holder);
    EXPECT_EQ(holder->GetRefCount(), 2);
    curve.SetSamplesLimit(50);
    std::unique_ptr<Korva::Math::IFunction> clone(curve.Clone());
    EXPECT_EQ(holder->GetRefCount(), 3);
    EXPECT_EQ(clone->Evaluate(1), curve.Evaluate(1));
    // The clone also takes over the limit of 50: its last sample is 49, so the mean is 549.
    EXPECT_DOUBLE_EQ(clone->Evaluate(1), 549.0);
  }
  EXPECT_EQ(holder->GetRefCount(), 1);
  holder->Release();

  CAudioDataCurve owner;
  // Data set directly has a single owner, so the clone gets none and evaluates to 0.
  owner.SetData(Ramp(1, 10));
  std::unique_ptr<Korva::Math::IFunction> clone(owner.Clone());
  EXPECT_EQ(clone->Evaluate(0.5), 0.0);
}

TEST(CAudioDataCurve, SavedForm)
{
  CAudioDataCurve empty;
  Korva::Serialization::CMemDataObject saved;
  ASSERT_TRUE(empty.SerializeTo(saved));
  CAudioDataCurve loaded;
  // The curve holds data before loading, so the null pointer afterwards shows that loading an
  // empty form drops it.
  loaded.SetData(Ramp(1, 4));
  EXPECT_TRUE(loaded.DeSerializeFrom(saved));
  EXPECT_EQ(loaded.GetData(), nullptr);

  // Without the audio file layer's format, data can be neither saved nor read.
  CAudioDataCurve withData;
  withData.SetData(Ramp(1, 8));
  ASSERT_EQ(CAudioDataCurve::GetAudioDataFormat(), nullptr);
  Korva::Serialization::CMemDataObject refused;
  EXPECT_FALSE(withData.SerializeTo(refused));

  const CTestFormat format;
  // The slot is shared by all curves and holds the address of a local object, so it has to be
  // cleared before this test ends. The check for null above also relies on that.
  CAudioDataCurve::SetAudioDataFormat(&format);
  Korva::Serialization::CMemDataObject full;
  EXPECT_TRUE(withData.SerializeTo(full));
  CAudioDataCurve back;
  EXPECT_TRUE(back.DeSerializeFrom(full));
  ASSERT_NE(back.GetData(), nullptr);
  // 0.9 · 8 = 7.2 reads sample 7, the last of the eight that were saved.
  EXPECT_DOUBLE_EQ(back.Evaluate(0.9), 7.0);

  // A curve whose data cannot be read ends empty and reports it.
  Korva::Serialization::CMemDataObject broken;
  // The form says that data is present but contains none, so the format's Read finds no samples
  // and returns null. The data loaded before is dropped as well.
  broken.WriteBool("isNull", false);
  EXPECT_FALSE(back.DeSerializeFrom(broken));
  EXPECT_EQ(back.GetData(), nullptr);
  CAudioDataCurve::SetAudioDataFormat(nullptr);
}

} // namespace

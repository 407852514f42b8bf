#include <Korva/Audio/DSP/Buffers/CAudioDataCurve.h>
#include <Korva/Audio/IO/AudioDataSerialization.h>
#include <Korva/Audio/IO/CAudioData.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>

#include <gtest/gtest.h>

namespace {

using Korva::Audio::CAudioData;
using Korva::Audio::CAudioDataCurve;

// A program that links the audio file layer saves the data of an audio data
// curve in the layer's own saved form, with no set-up of its own.
TEST(CAudioDataCurveFormatTest, CurvesSaveTheirDataThroughTheAudioFileLayer)
{
  ASSERT_NE(CAudioDataCurve::GetAudioDataFormat(), nullptr);

  auto* data = new CAudioData;
  ASSERT_TRUE(data->AllocatePlanar(2, 16));
  data->SetSampleRate(48000);
  for (int channel = 0; channel < 2; ++channel)
  {
    float* samples = data->GetStreams().GetAt(channel)->GetWriteData();
    for (int i = 0; i < 16; ++i)
      samples[i] = float(i + 100 * channel);
  }
  CAudioDataCurve curve;
  curve.SetData(data);

  Korva::Serialization::CXmlDataObject saved("curve");
  ASSERT_TRUE(curve.SerializeTo(saved));
  CAudioDataCurve loaded;
  ASSERT_TRUE(loaded.DeSerializeFrom(saved));
  ASSERT_NE(loaded.GetData(), nullptr);
  EXPECT_EQ(loaded.GetData()->GetSamplesCount(), 16u);
  EXPECT_DOUBLE_EQ(loaded.GetData()->GetSampleRate(), 48000.0);
  for (const double position : {0.0, 0.25, 0.5, 1.0})
    EXPECT_DOUBLE_EQ(loaded.Evaluate(position), curve.Evaluate(position)) << position;
}

} // namespace

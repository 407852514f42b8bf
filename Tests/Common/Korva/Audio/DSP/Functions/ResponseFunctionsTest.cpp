/*
 * Checks the gain and phase curves of filter sections, combs and cascades against values worked
 * out by hand or with complex arithmetic, and then the form in which they are saved. An object
 * gets its coefficients and a sample rate first, and Evaluate then turns a frequency into a gain
 * or a phase. The cascade takes its sections from a filter processor through Assign, and the later
 * tests carry it through a memory data object and back. The last test fixes how a complete read
 * and an incremental read differ when values are absent.
 */
#include "Korva/Audio/DSP/Functions/CBiquadFrequencyResponse.h"
#include "Korva/Audio/DSP/Functions/CCombFilterFrequencyResponse.h"
#include "Korva/Audio/DSP/Functions/CFilterCascadeGainResponse.h"
#include "Korva/Audio/DSP/Functions/CMonoQuadFrequencyResponse.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

using namespace Korva::Audio::DSP::Functions;
using Korva::Math::IFunction;
using Korva::Serialization::CIncrementalMemDataObject;
using Korva::Serialization::CMemDataObject;

namespace {

std::unique_ptr<IFunction> Create(const char* classId)
{
  // Ownership of the new object passes to the unique_ptr. The cast relies on the id asked for
  // being IFunction's own, so the two must change together.
  return std::unique_ptr<IFunction>(
      static_cast<IFunction*>(Korva::Runtime::CreateObject(classId, IFunction::GetInterfaceId())));
}

TEST(ResponseFunctions, RegisteredUnderTheirClassIdsWithDefaults)
{
  const char* ids[] = {CMonoQuadGain::GetClassId(),   CMonoQuadPhaseShift::GetClassId(),
                       CBiquadGain::GetClassId(),     CBiquadPhaseShift::GetClassId(),
                       CCombFilterGain::GetClassId(), CCombFilterIIRGain::GetClassId(),
                       CFilterCascadeGainResponse::GetClassId()};
  for (const char* id : ids)
  {
    const auto function = Create(id);
    // A null must end the test here, since the next check calls through the pointer.
    ASSERT_NE(function, nullptr) << id;
    EXPECT_STREQ(function->GetTypeId(), id);
    EXPECT_EQ(Korva::Runtime::CreateObject(id, "{00000000-0000-0000-0000-000000000000}"), nullptr);
  }
  // Defaults: a unity biquad, a silent first-order section, a dry comb.
  EXPECT_EQ(Create(CBiquadGain::GetClassId())->Evaluate(1234), 1.0);
  EXPECT_EQ(Create(CMonoQuadGain::GetClassId())->Evaluate(1234), 0.0);
  EXPECT_EQ(Create(CCombFilterGain::GetClassId())->Evaluate(1234), 1.0);
  EXPECT_EQ(Create(CCombFilterIIRGain::GetClassId())->Evaluate(1234), 1.0);
  EXPECT_EQ(Create(CFilterCascadeGainResponse::GetClassId())->Evaluate(1234), 1.0);
}

TEST(ResponseFunctions, GainsAgainstClosedForms)
{
  CMonoQuadGain onePole;
  // The arguments are b0, b1 and a1, with a1 subtracted in the denominator: at 0 Hz the gain is
  // 0.1 / (1 - 0.9) = 1, at half the sample rate 0.1 / (1 + 0.9).
  onePole.SetCoefficients(0.1, 0, 0.9);
  onePole.SetSampleRate(48000);
  EXPECT_NEAR(onePole.Evaluate(0), 1.0, 1e-12);
  EXPECT_NEAR(onePole.Evaluate(24000), 0.1 / 1.9, 1e-12);
  // Above half the sample rate the curve holds its value at 24000 Hz. Folding back to 18000 Hz
  // would give a larger gain than 0.1 / 1.9.
  EXPECT_NEAR(onePole.Evaluate(30000), 0.1 / 1.9, 1e-12);

  CBiquadGain average;
  // The mean of two neighbouring samples: at 22050 Hz they alternate in sign and cancel, at 0 Hz
  // they are equal and pass unchanged.
  average.SetCoefficients(0.5, 0.5, 0, 0, 0);
  average.SetSampleRate(44100);
  EXPECT_NEAR(average.Evaluate(22050), 0.0, 1e-12);
  EXPECT_NEAR(average.Evaluate(0), 1.0, 1e-12);

  // Any biquad against |H(e^jw)| computed with complex arithmetic.
  CBiquadGain biquad;
  const double b0 = 0.3, b1 = -0.2, b2 = 0.1, a1 = 0.5, a2 = -0.25;
  biquad.SetCoefficients(b0, b1, b2, a1, a2);
  biquad.SetSampleRate(48000);
  for (const double f : {10.0, 1000.0, 9000.0, 23999.0})
  {
    // z stands for one sample of delay, e^-jw, so the feedback coefficients carry minus signs in
    // the denominator below.
    const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * f / 48000);
    const double expected = std::abs((b0 + b1 * z + b2 * z * z) / (1.0 - a1 * z - a2 * z * z));
    EXPECT_NEAR(biquad.Evaluate(f), expected, 1e-12) << f;
  }

  CCombFilterGain comb;
  // The input plus its copy ten samples later. At 2205 Hz ten samples of 44100 are half a period,
  // so the two cancel; at 0 Hz they add up to 2.
  comb.SetUp(1, 1, 10);
  comb.SetSampleRate(44100);
  EXPECT_NEAR(comb.Evaluate(0), 2.0, 1e-12);
  EXPECT_NEAR(comb.Evaluate(2205), 0.0, 1e-6);

  // The feedback comb follows its recursion: at θ = 0 the line gains 1/(1-g).
  CCombFilterIIRGain feedback;
  feedback.SetUp(0.5, 1, 0.5, 8);
  feedback.SetSampleRate(48000);
  EXPECT_NEAR(feedback.Evaluate(0), 0.5 + 0.5 / 0.5, 1e-12);
  // Eight samples of 48000 are half a period at 3000 Hz, which turns the sign of the fed-back
  // signal: 0.5 - 0.5 / 1.5 = 1/6.
  EXPECT_NEAR(feedback.Evaluate(3000), std::abs(0.5 + (-0.5) / 1.5), 1e-12);
}

TEST(ResponseFunctions, PhasesInTurns)
{
  CBiquadPhaseShift delay;
  delay.SetCoefficients(0, 1, 0, 0, 0);
  // With a sample rate of 1 the frequency counts turns per sample, so a one-sample delay at 0.25
  // gives a quarter turn. A lag is reported as positive.
  delay.SetInvSampleRate(1);
  EXPECT_NEAR(delay.Evaluate(0.25), 0.25, 1e-12);
  EXPECT_NEAR(delay.Evaluate(0.1), 0.1, 1e-12);
  // 0.6 is above half the sample rate, where the phase is exactly 0 and not the value held from
  // 0.5.
  EXPECT_EQ(delay.Evaluate(0.6), 0.0);

  CMonoQuadPhaseShift monoDelay;
  monoDelay.SetCoefficients(0, 1, 0);
  monoDelay.SetInvSampleRate(1);
  EXPECT_NEAR(monoDelay.Evaluate(0.2), 0.2, 1e-12);
  // A zero numerator has angle 0; the denominator's angle still counts.
  CMonoQuadPhaseShift silent;
  silent.SetInvSampleRate(1);
  EXPECT_EQ(silent.Evaluate(0.2), 0.0);
}

TEST(ResponseFunctions, CascadeMultipliesItsSections)
{
  CBiquadGain half;
  half.SetCoefficients(0.5, 0, 0, 0, 0);
  // Order 4 makes two sections; each halves the signal, so the product is 0.5 x 0.5 = 0.25.
  Korva::Audio::DSP::Algorithm::BiquadFiltersCascadeProc<double> cascade(4);
  for (auto& section : cascade.GetSections())
    section.b0 = 0.5;
  CFilterCascadeGainResponse response;
  // The rate is set before Assign, and the last check shows that the sections made there have it.
  response.SetSampleRate(48000);
  ASSERT_TRUE(response.Assign(cascade));
  EXPECT_NEAR(response.Evaluate(5000), 0.25, 1e-12);
  EXPECT_EQ(response.GetBiquad(1).GetInvSampleRate(), 1 / 48000.0);
}

TEST(ResponseFunctions, SavedFormsReadBack)
{
  CFilterCascadeGainResponse response;
  // Order 7 gives three biquads and one first-order stage. Each section gets its own numbers, so
  // that a swapped or repeated section would show.
  Korva::Audio::DSP::Algorithm::BiquadFiltersCascadeProc<double> cascade(7);
  int k = 1;
  for (auto& section : cascade.GetSections())
    section = {0.1 * k, 0.2 * k, 0.3 * k, 0.4 / k, -0.1 / k}, ++k;
  cascade.SetOddStage(0.7, 0.6, 0.5);
  response.SetSampleRate(44100);
  response.Assign(cascade);

  CMemDataObject saved;
  ASSERT_TRUE(response.SerializeTo(saved));
  // The "biquads" level holds the count and one level per section.
  struct CBiquadsProbe : Korva::Serialization::IDeSerialize
  {
    bool DeSerializeFrom(const Korva::Serialization::IReadDataStream& stream) override
    {
      bool all = stream.ReadInt("filterCount", count);
      // ReadObject stands to the left of &&, so each key is tried even after a failure and
      // sections[i] stays the section of key i.
      for (const char* key : {"filter0", "filter1", "filter2"})
        all = stream.ReadObject(key, sections.emplace_back()) && all;
      // A fourth key must not exist: the odd stage is not stored as one more biquad.
      return all && !stream.ReadObject("filter3", sections.emplace_back());
    }
    int count = 0;
    std::vector<CBiquadGain> sections;
  } probe;
  ASSERT_TRUE(saved.ReadObject("biquads", probe));
  EXPECT_EQ(probe.count, 3);
  EXPECT_EQ(probe.sections[2].GetInputCoeff2(), 0.3 * 3);

  CFilterCascadeGainResponse loaded;
  ASSERT_TRUE(loaded.DeSerializeFrom(saved));
  EXPECT_TRUE(loaded == response);
  EXPECT_EQ(loaded.Evaluate(3000), response.Evaluate(3000));

  // A hostile count is refused before it sizes anything.
  for (const int hostile : {-1, CFilterCascadeGainResponse::kMaxBiquads + 1, 2000000000})
  {
    struct CCountWriter : Korva::Serialization::ISerialize
    {
      bool SerializeTo(Korva::Serialization::IWriteDataStream& stream) const override
      {
        return stream.WriteInt("filterCount", count);
      }
      int count = 0;
    } writer;
    writer.count = hostile;
    CMemDataObject bad;
    ASSERT_TRUE(bad.WriteObject("biquads", writer));
    // The copy starts with three sections, so the count checked below shows that a refused read
    // leaves them in place.
    CFilterCascadeGainResponse target = response;
    EXPECT_FALSE(target.DeSerializeFrom(bad)) << hostile;
    EXPECT_EQ(target.GetBiquadsCount(), 3);
  }
}

TEST(ResponseFunctions, MissingValuesTakeDefaultsInACompleteRead)
{
  CMemDataObject partial;
  partial.WriteDouble("inputCoeff1", 0.5);
  CBiquadGain biquad;
  biquad.SetCoefficients(3, 3, 3, 3, 3);
  // The read reports false and still writes: the value found becomes 0.5, and the others go from 3
  // to their defaults. False therefore does not mean unchanged.
  EXPECT_FALSE(biquad.DeSerializeFrom(partial));
  EXPECT_EQ(biquad.GetInputCoeff0(), 1.0);
  EXPECT_EQ(biquad.GetInputCoeff1(), 0.5);
  EXPECT_EQ(biquad.GetOutputCoeff2(), 0.0);

  CMonoQuadGain mono;
  mono.SetCoefficients(3, 3, 3);
  EXPECT_FALSE(mono.DeSerializeFrom(partial));
  EXPECT_EQ(mono.GetInputCoeff0(), 0.0);

  // An incremental read keeps what it lacks and succeeds for these kinds;
  // the combs insist on every value.
  CIncrementalMemDataObject incremental(nullptr, true, nullptr);
  incremental.WriteDouble("inputCoeff1", 0.25);
  incremental.WriteDouble("wet", 0.25);
  biquad.SetCoefficients(3, 3, 3, 3, 3);
  EXPECT_TRUE(biquad.DeSerializeFrom(incremental));
  EXPECT_EQ(biquad.GetInputCoeff0(), 3.0);
  EXPECT_EQ(biquad.GetInputCoeff1(), 0.25);
  CCombFilterGain comb;
  EXPECT_FALSE(comb.DeSerializeFrom(incremental));

  CFilterCascadeGainResponse cascade;
  // Neither object has a "biquads" level. The incremental read accepts that, the complete one
  // reports it.
  EXPECT_TRUE(cascade.DeSerializeFrom(incremental));
  EXPECT_FALSE(cascade.DeSerializeFrom(partial));
}

} // namespace

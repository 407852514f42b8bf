// The unrolled predictors of every order against a plain loop that sums in
// 64 bits, on signals that reach the extremes of their depth with
// coefficients at the extremes of their precision: the inputs where a sum
// too narrow or an unroll that takes the wrong tap shows.
#include <Korva/Audio/IO/FlacPredictor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

namespace Korva::Testing {
namespace {

using Audio::FlacPredictionFitsIn32Bits;

// The order weighted samples before sample i, exactly (at most 33 + 15 + 5
// bits).
template <typename TSample>
int64_t ExactPrediction(const std::vector<TSample>& x, size_t i, const std::vector<int32_t>& c, uint32_t shift)
{
  int64_t sum = 0;
  for (size_t j = 0; j < c.size(); ++j)
    sum += int64_t{c[j]} * static_cast<int64_t>(x[i - 1 - j]);
  return sum >> shift;
}

struct SCase
{
  std::vector<int64_t> signal; // what the predictor must restore
  std::vector<int32_t> coefficients;
  uint32_t shift = 0;
};

// Signals of depth bits: random full-range samples, runs at either extreme
// (with coefficients of one sign, the largest sums the bounds allow), and a
// slow sine, the kind of material encoders see.
SCase MakeCase(uint32_t depth, uint32_t precision, uint32_t order, uint32_t count, uint32_t seed)
{
  std::mt19937 random(seed);
  const int64_t lowest = -(int64_t{1} << (depth - 1));
  const int64_t highest = (int64_t{1} << (depth - 1)) - 1;
  const int32_t lowestCoefficient = -(1 << (precision - 1));
  const int32_t highestCoefficient = (1 << (precision - 1)) - 1;
  SCase c;
  std::uniform_int_distribution<int64_t> sample(lowest, highest);
  std::uniform_int_distribution<int32_t> coefficient(lowestCoefficient, highestCoefficient);
  const uint32_t kind = seed % 3;
  for (uint32_t j = 0; j < order; ++j)
    c.coefficients.push_back(kind == 1 ? lowestCoefficient : coefficient(random));
  for (uint32_t i = 0; i < count; ++i)
  {
    if (kind == 0)
      c.signal.push_back(sample(random));
    else if (kind == 1)
      c.signal.push_back((i / 40) % 2 == 0 ? lowest : highest);
    else
      c.signal.push_back(static_cast<int64_t>(static_cast<double>(highest) * std::sin(0.01 * i)));
  }
  c.shift = std::uniform_int_distribution<uint32_t>(0, 31)(random);
  return c;
}

// The residuals that make the predictor restore the signal: sample minus
// prediction, wrapped to the sample width as the decoder's sums wrap.
template <typename TSample>
std::vector<TSample> Residuals(const SCase& c)
{
  using TUnsigned = std::make_unsigned_t<TSample>;
  std::vector<TSample> x(c.signal.begin(), c.signal.end());
  std::vector<TSample> out = x;
  for (size_t i = c.coefficients.size(); i < x.size(); ++i)
    out[i] = static_cast<TSample>(static_cast<TUnsigned>(x[i]) -
                                  static_cast<TUnsigned>(ExactPrediction(x, i, c.coefficients, c.shift)));
  return out;
}

enum class EPath
{
  Sum32,
  Sum64,
  Wide,
};

void ExpectRestores(EPath path, uint32_t depth, uint32_t precision, uint32_t order, uint32_t count, uint32_t seed,
                    Audio::EFlacKernels kernels = Audio::EFlacKernels::Fastest)
{
  SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path) << " kernels " << static_cast<int>(kernels)
                                  << " depth " << depth << " precision " << precision << " order " << order << " count "
                                  << count << " seed " << seed);
  const SCase c = MakeCase(depth, precision, order, count, seed);
  if (path == EPath::Wide)
  {
    std::vector<int64_t> samples = Residuals<int64_t>(c);
    Audio::PredictFlacWideSamples(samples.data(), count, c.coefficients.data(), order, c.shift);
    ASSERT_EQ(samples, c.signal);
    return;
  }
  std::vector<int32_t> samples = Residuals<int32_t>(c);
  if (path == EPath::Sum32)
    Audio::PredictFlacSamples32(samples.data(), count, c.coefficients.data(), order, c.shift, kernels);
  else
    Audio::PredictFlacSamples64(samples.data(), count, c.coefficients.data(), order, c.shift, kernels);
  ASSERT_EQ(std::vector<int64_t>(samples.begin(), samples.end()), c.signal);
}

// The vector loops (where the processor has them) and the portable ones.
TEST(FlacPredictor, EveryOrderRestoresItsSignalInBothSumWidths)
{
  for (const auto kernels : {Audio::EFlacKernels::Fastest, Audio::EFlacKernels::Portable})
    for (const uint32_t depth : {8u, 16u, 20u, 24u, 32u})
      for (uint32_t order = 1; order <= 32; ++order)
        for (uint32_t seed = 0; seed < 8; ++seed)
        {
          // Long blocks, and block sizes around where the vector loop starts
          // (after up to 36 samples).
          const uint32_t count = seed < 3 ? 1000 : seed == 3 ? order : order + 4 * seed;
          ExpectRestores(EPath::Sum64, depth, 15, order, count, seed, kernels);
          // The widest coefficients whose sums the bound keeps within 32 bits.
          for (uint32_t precision = 15; precision >= 1; --precision)
            if (FlacPredictionFitsIn32Bits(depth, precision, order))
            {
              ExpectRestores(EPath::Sum32, depth, precision, order, count, seed, kernels);
              break;
            }
        }
}

// Residuals of damaged data drive the samples anywhere and the sums past
// their bounds; the vector loops still give what the portable ones give.
TEST(FlacPredictor, VectorAndPortableLoopsAgreeOnDamagedData)
{
  std::mt19937 random(7);
  for (uint32_t order = 1; order <= 32; ++order)
    for (const bool narrow : {true, false})
    {
      std::vector<int32_t> coefficients(order);
      for (auto& c : coefficients)
        c = std::uniform_int_distribution<int32_t>(-16384, 16383)(random);
      std::vector<int32_t> fastest(600);
      for (auto& x : fastest)
        x = static_cast<int32_t>(random());
      std::vector<int32_t> portable = fastest;
      const auto predict = narrow ? &Audio::PredictFlacSamples32 : &Audio::PredictFlacSamples64;
      predict(fastest.data(), 600, coefficients.data(), order, 5, Audio::EFlacKernels::Fastest);
      predict(portable.data(), 600, coefficients.data(), order, 5, Audio::EFlacKernels::Portable);
      ASSERT_EQ(fastest, portable) << "order " << order << (narrow ? ", 32-bit sums" : ", 64-bit sums");
    }
}

TEST(FlacPredictor, EveryOrderRestoresThirtyThreeBitSamples)
{
  for (uint32_t order = 1; order <= 32; ++order)
    for (uint32_t seed = 0; seed < 6; ++seed)
      ExpectRestores(EPath::Wide, 33, 15, order, seed < 3 ? 1000 : order + seed - 3, seed);
}

TEST(FlacPredictor, ThirtyTwoBitSumsAreChosenOnlyWhereTheyCannotOverflow)
{
  const struct
  {
    uint32_t depth, precision, order;
    bool fits;
  } cases[] = {{16, 12, 8, true},  {16, 13, 8, true},   {16, 14, 8, false}, {24, 15, 8, false}, {24, 5, 8, true},
               {16, 15, 1, true},  {17, 15, 1, true},   {18, 15, 1, false}, {16, 15, 2, true},  {17, 15, 2, false},
               {16, 12, 16, true}, {16, 12, 17, false}, {24, 3, 32, true},  {24, 4, 32, false}, {32, 1, 1, false}};
  for (const auto& c : cases)
    EXPECT_EQ(FlacPredictionFitsIn32Bits(c.depth, c.precision, c.order), c.fits)
        << c.depth << " bits, precision " << c.precision << ", order " << c.order;
}

} // namespace
} // namespace Korva::Testing

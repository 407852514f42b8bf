/*
 * Compares the in-place packed transforms, in double and float, and the split-array AudioFFT with
 * a direct evaluation of the DFT for sizes 2 to 65536. Seeded random signals go forward, selected
 * bins are checked against that slow oracle, and the inverses must bring the signal back. The
 * double transform works with two arrays its caller owns, and both directions are run on the same
 * pair so that tables built once serve again. Further tests pin down the packed layout at small
 * sizes, the reuse of tables, the sign of the split imaginary part and the untouched buffers at
 * unsupported sizes.
 */
#include "Korva/Audio/DSP/Convolution/AudioFFT.h"
#include "Korva/Audio/DSP/Convolution/RealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using Korva::Audio::DSP::RealFFT;
using Korva::Audio::DSP::RealFFTFloat;

namespace {

struct Bin
{
  double cosineSum; // R(k)
  // Summed with a positive sine, so it is the negative of the imaginary part that AudioFFT
  // returns.
  double sineSum;   // I(k)
};

// The DFT by its definition, one bin at a time. The unit roots are taken
// from one table of n exact angles (j·k mod n), so the oracle stays accurate
// and fast at 2^16.
class CNaiveDFT
{
public:
  // Only a reference to the signal is kept, so x must outlive the object.
  explicit CNaiveDFT(const std::vector<double>& x) : m_x(x), m_cos(x.size()), m_sin(x.size())
  {
    const auto n = static_cast<long double>(x.size());
    for (size_t j = 0; j < x.size(); ++j)
    {
      const long double angle = 2.0L * std::numbers::pi_v<long double> * static_cast<long double>(j) / n;
      m_cos[j] = std::cos(angle);
      m_sin[j] = std::sin(angle);
    }
  }

  Bin operator()(int k) const
  {
    const auto n = m_x.size();
    long double c = 0, s = 0;
    for (size_t j = 0; j < n; ++j)
    {
      // Whole turns do not change an angle, so j·k can be reduced to a table index: with n = 8, j
      // = 3 and k = 5, 15 mod 8 picks entry 7. The largest product, 65535 · 32768, still fits in
      // 32 bits.
      const size_t turn = (j * size_t(k)) % n;
      c += m_x[j] * m_cos[turn];
      s += m_x[j] * m_sin[turn];
    }
    return {double(c), double(s)};
  }

private:
  const std::vector<double>& m_x;
  std::vector<long double> m_cos, m_sin;
};

Bin NaiveBin(const std::vector<double>& x, int k)
{
  return CNaiveDFT(x)(k);
}

std::vector<double> RandomSignal(int n, unsigned seed)
{
  // The fixed seed makes a failing signal come back on the next run.
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> x(static_cast<size_t>(n));
  for (double& sample : x)
    sample = value(generator);
  return x;
}

// Every bin up to 1024 points, then a spread of bins (both ends, the middle
// and random ones) so that 2^16 stays fast.
std::vector<int> BinsToCheck(int n, unsigned seed)
{
  std::vector<int> bins;
  if (n <= 1024)
  {
    for (int k = 0; k <= n / 2; ++k)
      bins.push_back(k);
    return bins;
  }
  // Random bins may repeat one another or the fixed ones, which costs time but does no harm.
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> bin(0, n / 2);
  bins = {0, 1, 2, 3, n / 4 - 1, n / 4, n / 4 + 1, n / 2 - 1, n / 2};
  for (int i = 0; i < 48; ++i)
    bins.push_back(bin(generator));
  return bins;
}

// Bins 0 and n/2 have no sine sum, so their two cosine sums share the first pair of the array and
// the other bins follow as pairs. With n = 8, bin 4 is read from a[1] and bin 3 from a[6]. For n =
// 2, bin 1 is the n/2 bin.
double PackedRe(const std::vector<double>& a, int k)
{
  const int n = int(a.size());
  return k == 0 ? a[0] : k == n / 2 ? a[1] : a[size_t(2 * k)];
}

// The end bins have no slot for a sine sum; a[1] belongs to the cosine sum of bin n/2, so reading
// 2k + 1 at k = 0 would give the wrong quantity.
double PackedIm(const std::vector<double>& a, int k)
{
  const int n = int(a.size());
  return k == 0 || k == n / 2 ? 0.0 : a[size_t(2 * k + 1)];
}

class RealFFTSizes : public testing::TestWithParam<int>
{};

TEST_P(RealFFTSizes, MatchesTheDefinitionAndRoundTrips)
{
  const int n = 1 << GetParam();
  const std::vector<double> x = RandomSignal(n, unsigned(n));
  // The allowed error grows with the size of the sums and the number of passes: about 3.2e-10 for
  // n = 1024. The inverse checks below leave out the square root because the samples there are
  // back within ±1.
  const double tolerance = 1e-12 * std::sqrt(double(n)) * std::log2(double(n) + 1);

  // Entry 0 must start at zero so that the tables are built for this n. The length for n = 65536
  // is 181 + 2 = 183.
  std::vector<int> workIndex(size_t(std::sqrt(n / 2.0)) + 2, 0);
  std::vector<double> table(size_t(n / 2 + 1));
  std::vector<double> a = x;
  RealFFT(n, 1, a.data(), workIndex.data(), table.data());

  std::vector<float> f(x.begin(), x.end());
  RealFFTFloat(n, 1, f.data());

  audiofft::AudioFFT fft;
  fft.init(size_t(n));
  std::vector<float> re(audiofft::AudioFFT::ComplexSize(size_t(n))), im(re.size());
  // f already holds a spectrum, since RealFFTFloat overwrites its input, so the split transform
  // needs a fresh copy of the signal.
  const std::vector<float> xf(x.begin(), x.end());
  fft.fft(xf.data(), re.data(), im.data());
  EXPECT_EQ(im[0], 0.0f);
  EXPECT_EQ(im[size_t(n / 2)], 0.0f);

  const double floatTolerance = 2e-6 * std::sqrt(double(n)) * std::log2(double(n) + 1);
  const CNaiveDFT dft(x);
  for (const int k : BinsToCheck(n, unsigned(n) + 1))
  {
    const Bin expected = dft(k);
    ASSERT_NEAR(PackedRe(a, k), expected.cosineSum, tolerance) << "n " << n << " bin " << k;
    ASSERT_NEAR(PackedIm(a, k), expected.sineSum, tolerance) << "n " << n << " bin " << k;
    const std::vector<double> fd(f.begin(), f.end());
    ASSERT_NEAR(PackedRe(fd, k), expected.cosineSum, floatTolerance) << "float n " << n << " bin " << k;
    ASSERT_NEAR(PackedIm(fd, k), expected.sineSum, floatTolerance) << "float n " << n << " bin " << k;
    ASSERT_NEAR(re[size_t(k)], expected.cosineSum, floatTolerance) << "split n " << n << " bin " << k;
    // The end bins of im were already required to be exactly zero, so only the inner ones are
    // compared here.
    if (k != 0 && k != n / 2)
    {
      ASSERT_NEAR(im[size_t(k)], -expected.sineSum, floatTolerance) << "split n " << n << " bin " << k;
    }
  }

  // The inverse returns (n/2)·x; the split form scales itself.
  RealFFT(n, -1, a.data(), workIndex.data(), table.data());
  RealFFTFloat(n, -1, f.data());
  std::vector<float> back(static_cast<size_t>(n));
  fft.ifft(back.data(), re.data(), im.data());
  for (int j = 0; j < n; ++j)
  {
    // For n = 8 a sample of 0.5 comes back from the packed inverse as 2.0, and 2.0 · 2 / 8
    // restores it.
    ASSERT_NEAR(a[size_t(j)] * 2.0 / n, x[size_t(j)], 1e-13 * std::log2(double(n) + 1)) << "n " << n << " at " << j;
    ASSERT_NEAR(f[size_t(j)] * 2.0 / n, x[size_t(j)], 2e-6 * std::log2(double(n) + 1)) << "n " << n << " at " << j;
    ASSERT_NEAR(back[size_t(j)], x[size_t(j)], 2e-6 * std::log2(double(n) + 1)) << "n " << n << " at " << j;
  }
}

// Range leaves out its end, so the exponents run from 1 to 16 and the test names from N2 to
// N65536.
INSTANTIATE_TEST_SUITE_P(PowersOfTwo, RealFFTSizes, testing::Range(1, 17),
                         [](const testing::TestParamInfo<int>& info) { return "N" + std::to_string(1 << info.param); });

TEST(RealFFT, SmallestSizesFollowThePackedLayout)
{
  int workIndex[4] = {0, 0, 0, 0};
  double table[4] = {};
  double two[2] = {3.0, 5.0};
  RealFFT(2, 1, two, workIndex, table);
  // Bin 0 is 3 + 5 and bin 1 is 3 - 5; the latter is bin n/2 and so lands in entry 1.
  EXPECT_DOUBLE_EQ(two[0], 8.0);
  EXPECT_DOUBLE_EQ(two[1], -2.0);
  RealFFT(2, -1, two, workIndex, table);
  EXPECT_DOUBLE_EQ(two[0], 3.0); // the factor n/2 is 1
  EXPECT_DOUBLE_EQ(two[1], 5.0);

  double impulse[4] = {1, 0, 0, 0};
  RealFFT(4, 1, impulse, workIndex, table);
  // The order is R(0), R(2), R(1), I(1): an impulse at 0 has cosine sum 1 in each bin and no sine
  // sum.
  EXPECT_EQ(std::vector<double>(impulse, impulse + 4), (std::vector<double>{1, 1, 1, 0}));

  std::vector<double> constant(64, 0.5);
  std::vector<int> index(8, 0);
  std::vector<double> cosines(32);
  RealFFT(64, 1, constant.data(), index.data(), cosines.data());
  EXPECT_NEAR(constant[0], 32.0, 1e-12);
  for (size_t i = 1; i < constant.size(); ++i)
    EXPECT_NEAR(constant[i], 0.0, 1e-12) << i;
}

TEST(RealFFT, TablesAreRebuiltOnlyWhenTheSizeGrowsOrTheCallerAsks)
{
  std::vector<int> workIndex(32, 0);
  std::vector<double> table(512);
  std::vector<double> a = RandomSignal(1024, 7);
  RealFFT(1024, 1, a.data(), workIndex.data(), table.data());
  // Two tables of 1024 / 4 entries each lie one after the other and together fill the 512 doubles.
  EXPECT_EQ(workIndex[0], 256);
  EXPECT_EQ(workIndex[1], 256);

  // A smaller size strides through the larger tables and leaves them alone.
  const std::vector<double> built = table;
  std::vector<double> small = RandomSignal(256, 8);
  // The transform overwrites small, so the oracle needs its own copy of the input.
  const std::vector<double> smallInput = small;
  RealFFT(256, 1, small.data(), workIndex.data(), table.data());
  EXPECT_EQ(table, built);
  EXPECT_EQ(workIndex[0], 256);
  EXPECT_NEAR(small[2 * 5], NaiveBin(smallInput, 5).cosineSum, 1e-11);
  EXPECT_NEAR(small[2 * 5 + 1], NaiveBin(smallInput, 5).sineSum, 1e-11);

  // Zeroing entry 0 rebuilds both tables for the size in use.
  workIndex[0] = 0;
  RealFFT(256, 1, small.data(), workIndex.data(), table.data());
  EXPECT_EQ(workIndex[0], 64);
  EXPECT_EQ(workIndex[1], 64);
  const double* cosines = table.data() + 64;
  EXPECT_DOUBLE_EQ(cosines[0], std::cos(std::numbers::pi / 4));
  // Entry j holds cos(πj/128) / 2, here with j = 32. Entry 0 is the exception: the formula would
  // give 0.5, but the slot holds cos(π/4).
  EXPECT_DOUBLE_EQ(cosines[32], std::cos(std::numbers::pi / 4) / 2);
  EXPECT_DOUBLE_EQ(cosines[5], std::cos(std::numbers::pi * 5 / 128) / 2);
  EXPECT_DOUBLE_EQ(cosines[64 - 5], std::sin(std::numbers::pi * 5 / 128) / 2);
}

TEST(AudioFFT, ImpulseAtOneGivesTheUnitRoots)
{
  audiofft::AudioFFT fft;
  fft.init(8);
  const float impulse[8] = {0, 1, 0, 0, 0, 0, 0, 0};
  float re[5], im[5];
  fft.fft(impulse, re, im);
  for (int k = 0; k <= 4; ++k)
  {
    EXPECT_NEAR(re[k], std::cos(2 * std::numbers::pi * k / 8), 1e-7) << k;
    // A delay of one sample turns bin k by -2πk/8: bin 2 gives re 0 and im -1.
    EXPECT_NEAR(im[k], -std::sin(2 * std::numbers::pi * k / 8), 1e-7) << k;
  }
  EXPECT_EQ(im[0], 0.0f);
  EXPECT_EQ(im[4], 0.0f);
}

TEST(AudioFFT, InverseIgnoresTheImaginaryEndsAndSurvivesReinit)
{
  // The packed transform of small sizes and the split one of larger sizes.
  for (const size_t n : {size_t(16), size_t(256)})
  {
    audiofft::AudioFFT fft;
    fft.init(n);
    const size_t bins = n / 2 + 1;
    std::vector<float> re(bins), im(bins);
    std::mt19937 generator(3);
    std::uniform_real_distribution<float> value(-1, 1);
    for (size_t k = 0; k < bins; ++k)
    {
      re[k] = value(generator);
      im[k] = value(generator);
    }
    std::vector<float> withEnds(n), withoutEnds(n);
    fft.ifft(withEnds.data(), re.data(), im.data());
    im[0] = 0;
    im[n / 2] = 0;
    // The same re and im feed all three inverses, so ifft must leave its inputs unchanged for
    // these exact comparisons to hold.
    fft.ifft(withoutEnds.data(), re.data(), im.data());
    EXPECT_EQ(withEnds, withoutEnds) << n;

    // Emptied and set up again, it transforms as before.
    fft.init(0);
    fft.init(n);
    std::vector<float> again(n);
    fft.ifft(again.data(), re.data(), im.data());
    EXPECT_EQ(again, withoutEnds) << n;
  }
}

TEST(RealFFT, SizesThatAreNotPowersOfTwoTouchNothing)
{
  std::vector<double> a(12, 1.0);
  std::vector<int> workIndex(8, 0);
  std::vector<double> table(8, 0.0);
  RealFFT(12, 1, a.data(), workIndex.data(), table.data());
  EXPECT_EQ(a, std::vector<double>(12, 1.0));
  std::vector<float> f(12, 1.0f);
  RealFFTFloat(12, 1, f.data());
  RealFFTFloat(1, 1, f.data());
  EXPECT_EQ(f, std::vector<float>(12, 1.0f));

  audiofft::AudioFFT fft;
  fft.init(48);
  // The 7s mark untouched bins: a real transform of 48 ones would give 48 in bin 0 and nearly 0
  // elsewhere. 25 is 48 / 2 + 1.
  std::vector<float> x(48, 1.0f), re(25, 7.0f), im(25, 7.0f);
  fft.fft(x.data(), re.data(), im.data());
  fft.ifft(x.data(), re.data(), im.data());
  EXPECT_EQ(re, std::vector<float>(25, 7.0f));
  EXPECT_EQ(x, std::vector<float>(48, 1.0f));
}

} // namespace

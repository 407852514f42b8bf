#include <Korva/Audio/IO/FlacPredictor.h>

#include <cstddef>
#include <type_traits>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#define KORVA_FLAC_VECTOR_KERNELS 1
#endif

namespace Korva::Audio {
namespace {

// The sums are unsigned, so that damaged data wraps instead of overflowing;
// values enter them sign-extended.
template <typename TSum, typename TValue>
[[gnu::always_inline]] inline TSum Widen(TValue value)
{
  return static_cast<TSum>(static_cast<std::make_signed_t<TSum>>(value));
}

// One order, known at compile time so that the taps unroll and the
// coefficients stay in registers. Each sample waits for the one before it:
// the chain from one sample to the next (a product, two additions and the
// shift) sets the pace, so the older terms are summed first and the newest
// sample, kept in a register, joins last. Older is 0 .. Order - 2, the taps
// before the newest, oldest first.
template <typename TSum, typename TSample, int Order, size_t... Older>
[[gnu::always_inline]] inline void PredictOfOrder(TSample* samples, uint32_t count, const int32_t* coefficients,
                                                  uint32_t shift, std::index_sequence<Older...>)
{
  using TSigned = std::make_signed_t<TSum>;
  TSum c[Order];
  for (int j = 0; j < Order; ++j)
    c[j] = Widen<TSum>(coefficients[j]);
  TSum newest = Widen<TSum>(samples[Order - 1]);
  for (uint32_t i = Order; i < count; ++i)
  {
    const TSample* current = samples + i;
    TSum sum = (TSum{0} + ... +
                (c[Order - 1 - Older] * Widen<TSum>(current[static_cast<ptrdiff_t>(Older) - Order])));
    sum += c[0] * newest;
    const auto prediction = static_cast<TSum>(static_cast<TSigned>(sum) >> shift);
    const auto value = static_cast<TSample>(Widen<TSum>(current[0]) + prediction);
    samples[i] = value;
    newest = Widen<TSum>(value);
  }
}

template <typename TSum, typename TSample, size_t... Orders>
[[gnu::always_inline]] inline void PredictAnyOrder(TSample* samples, uint32_t count, const int32_t* coefficients,
                                                   uint32_t order, uint32_t shift, std::index_sequence<Orders...>)
{
  (void)((order == Orders + 1 &&
          (PredictOfOrder<TSum, TSample, static_cast<int>(Orders) + 1>(samples, count, coefficients, shift,
                                                                       std::make_index_sequence<Orders>()),
           true)) ||
         ...);
}

constexpr uint32_t kMaxOrder = 32;

#if defined(KORVA_FLAC_VECTOR_KERNELS)
// The vector kernels: AVX2 for the products, BMI2 for the shift. Chosen at
// run time (VectorKernelsSupported); the features are named one by one since
// the processor test can only name them so.
#define KORVA_FLAC_VECTOR_TARGET __attribute__((target("avx2,bmi,bmi2")))

// Orders from kFirstVectorOrder on: the newest kNearTaps taps are summed in
// scalar registers as above, the older ones by AVX2, eight 32 x 32-bit
// products a time into 64-bit lanes, then added across. The vector part only
// reads samples at least kNearTaps + 1 back, made long enough ago that it
// stays off the chain from sample to sample. Its products are exact, so the
// lanes, cut to TSum, give the same sums as the scalar loop (32-bit sums
// wrap alike).
constexpr int kNearTaps = 4;  // x1 to x4 below
constexpr int kFirstVectorOrder = kNearTaps + 1;

template <typename TSum, int Order>
[[gnu::always_inline]] KORVA_FLAC_VECTOR_TARGET inline void
PredictOfOrderVector(int32_t* samples, uint32_t count, const int32_t* coefficients, uint32_t shift)
{
  using TSigned = std::make_signed_t<TSum>;
  constexpr int kGroups = (Order - kNearTaps + 7) / 8;
  // The loads of group g start 8 (g + 1) + kNearTaps samples back; the
  // samples before the first whose loads all fall within the block go the
  // scalar way.
  constexpr uint32_t kStart = kNearTaps + 8 * kGroups;
  const uint32_t head = count < kStart ? count : kStart;
  PredictOfOrder<TSum, int32_t, Order>(samples, head, coefficients, shift, std::make_index_sequence<Order - 1>());
  if (count <= kStart)
    return;
  // Lane l of group g weighs the sample kNearTaps + 8 g + 7 - l taps back
  // (lanes past the order weigh nothing). vpmuldq multiplies the even lanes;
  // the odd ones are shifted down to meet their coefficients.
  __m256i even[kGroups], odd[kGroups];
  for (int g = 0; g < kGroups; ++g)
  {
    int32_t lanes[8];
    for (int l = 0; l < 8; ++l)
    {
      const int tap = kNearTaps + 8 * g + 7 - l;
      lanes[l] = tap < Order ? coefficients[tap] : 0;
    }
    even[g] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
    odd[g] = _mm256_srli_epi64(even[g], 32);
  }
  TSum c[kNearTaps];
  for (int j = 0; j < kNearTaps; ++j)
    c[j] = Widen<TSum>(coefficients[j]);
  TSum x1 = Widen<TSum>(samples[kStart - 1]);
  TSum x2 = Widen<TSum>(samples[kStart - 2]);
  TSum x3 = Widen<TSum>(samples[kStart - 3]);
  TSum x4 = Widen<TSum>(samples[kStart - 4]);
  for (uint32_t i = kStart; i < count; ++i)
  {
    __m256i products = _mm256_setzero_si256();
    for (int g = 0; g < kGroups; ++g)
    {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + i - kNearTaps - 8 * (g + 1)));
      products = _mm256_add_epi64(products, _mm256_mul_epi32(x, even[g]));
      products = _mm256_add_epi64(products, _mm256_mul_epi32(_mm256_srli_epi64(x, 32), odd[g]));
    }
    __m128i total = _mm_add_epi64(_mm256_castsi256_si128(products), _mm256_extracti128_si256(products, 1));
    total = _mm_add_epi64(total, _mm_unpackhi_epi64(total, total));
    TSum sum = static_cast<TSum>(static_cast<uint64_t>(_mm_cvtsi128_si64(total)));
    sum += c[3] * x4 + c[2] * x3 + c[1] * x2;
    sum += c[0] * x1;
    const auto prediction = static_cast<TSum>(static_cast<TSigned>(sum) >> shift);
    const auto value = static_cast<int32_t>(Widen<TSum>(samples[i]) + prediction);
    samples[i] = value;
    x4 = x3;
    x3 = x2;
    x2 = x1;
    x1 = Widen<TSum>(value);
  }
}

template <typename TSum, size_t... Orders>
[[gnu::always_inline]] KORVA_FLAC_VECTOR_TARGET inline void
PredictAnyOrderVector(int32_t* samples, uint32_t count, const int32_t* coefficients, uint32_t order, uint32_t shift,
                      std::index_sequence<Orders...>)
{
  (void)((order == Orders + kFirstVectorOrder &&
          (PredictOfOrderVector<TSum, static_cast<int>(Orders) + kFirstVectorOrder>(samples, count, coefficients,
                                                                                   shift),
           true)) ||
         ...);
}

constexpr auto kVectorOrders = std::make_index_sequence<kMaxOrder - kFirstVectorOrder + 1>();

KORVA_FLAC_VECTOR_TARGET void PredictVector32(int32_t* samples, uint32_t count, const int32_t* coefficients,
                                              uint32_t order, uint32_t shift)
{
  PredictAnyOrderVector<uint32_t>(samples, count, coefficients, order, shift, kVectorOrders);
}

KORVA_FLAC_VECTOR_TARGET void PredictVector64(int32_t* samples, uint32_t count, const int32_t* coefficients,
                                              uint32_t order, uint32_t shift)
{
  PredictAnyOrderVector<uint64_t>(samples, count, coefficients, order, shift, kVectorOrders);
}

bool VectorKernelsSupported()
{
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  }();
  return supported;
}

bool UseVectorKernels(uint32_t order, EFlacKernels kernels)
{
  return order >= kFirstVectorOrder && kernels == EFlacKernels::Fastest && VectorKernelsSupported();
}
#endif

KORVA_FLAC_TARGETS void PredictScalar32(int32_t* samples, uint32_t count, const int32_t* coefficients, uint32_t order,
                                       uint32_t shift)
{
  PredictAnyOrder<uint32_t>(samples, count, coefficients, order, shift, std::make_index_sequence<kMaxOrder>());
}

KORVA_FLAC_TARGETS void PredictScalar64(int32_t* samples, uint32_t count, const int32_t* coefficients, uint32_t order,
                                       uint32_t shift)
{
  PredictAnyOrder<uint64_t>(samples, count, coefficients, order, shift, std::make_index_sequence<kMaxOrder>());
}

} // namespace

bool FlacPredictionFitsIn32Bits(uint32_t depth, uint32_t precision, uint32_t order)
{
  // Each product is below 2^(depth + precision - 2) in magnitude, and order
  // of them below 2^(depth + precision - 2 + ceil(log2(order))).
  const uint32_t orderBits = order <= 1 ? 0 : 32 - static_cast<uint32_t>(__builtin_clz(order - 1));
  return depth + precision + orderBits <= 32;
}

void PredictFlacSamples32(int32_t* samples, uint32_t count, const int32_t* coefficients, uint32_t order,
                          uint32_t shift, EFlacKernels kernels)
{
#if defined(KORVA_FLAC_VECTOR_KERNELS)
  if (UseVectorKernels(order, kernels))
    return PredictVector32(samples, count, coefficients, order, shift);
#endif
  PredictScalar32(samples, count, coefficients, order, shift);
}

void PredictFlacSamples64(int32_t* samples, uint32_t count, const int32_t* coefficients, uint32_t order,
                          uint32_t shift, EFlacKernels kernels)
{
#if defined(KORVA_FLAC_VECTOR_KERNELS)
  if (UseVectorKernels(order, kernels))
    return PredictVector64(samples, count, coefficients, order, shift);
#endif
  PredictScalar64(samples, count, coefficients, order, shift);
}

KORVA_FLAC_TARGETS void PredictFlacWideSamples(int64_t* samples, uint32_t count, const int32_t* coefficients,
                                               uint32_t order, uint32_t shift)
{
  PredictAnyOrder<uint64_t>(samples, count, coefficients, order, shift, std::make_index_sequence<kMaxOrder>());
}

} // namespace Korva::Audio

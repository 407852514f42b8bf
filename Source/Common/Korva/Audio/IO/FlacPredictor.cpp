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
    TSum sum = (TSum{0} + ... + (c[Order - 1 - Older] * Widen<TSum>(current[static_cast<ptrdiff_t>(Older) - Order])));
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
  (void)((order == Orders + 1 && (PredictOfOrder<TSum, TSample, static_cast<int>(Orders) + 1>(
                                      samples, count, coefficients, shift, std::make_index_sequence<Orders>()),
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
// scalar registers as above, the older ones by AVX2, 32 x 32-bit products
// into 64-bit lanes, then added across. The vector part is kept off the chain
// from one sample to the next: it weighs samples at least kNearTaps + 1 back,
// and those up to kHeldTaps further back come from vector registers that take
// in a sample each time (a load over the last few stores would wait for them
// to reach the cache); only older ones are loaded. Its products are exact,
// so the sum, cut to TSum, is the scalar loop's (32-bit sums wrap alike).
constexpr int kNearTaps = 4; // x1 to x4 below
constexpr int kFirstVectorOrder = kNearTaps + 1;

// The taps in four-lane registers: lane l of register r holds the sample
// kNearTaps + 4 r + 4 - l back (lane 3 the newest).
template <int Order>
constexpr int kHeldRegisters = Order <= kNearTaps + 4 ? 1 : 2;
template <int Order>
constexpr int kHeldTaps = 4 * kHeldRegisters<Order>;
// The rest in eight-lane loads: lane l of group g holds the sample
// kNearTaps + kHeldTaps + 8 g + 8 - l back.
template <int Order>
constexpr int kLoadedGroups = (Order - kNearTaps - kHeldTaps<Order> + 7) / 8;

// Coefficients of lanes counted from the newest tap backwards; none past the
// order. vpmuldq multiplies even lanes, so each comes as itself and shifted
// down a lane.
template <int Lanes>
KORVA_FLAC_VECTOR_TARGET inline void LaneCoefficients(const int32_t* coefficients, int order, int firstTap,
                                                      int32_t (&lanes)[Lanes])
{
  for (int l = 0; l < Lanes; ++l)
  {
    const int tap = firstTap + Lanes - 1 - l;
    lanes[l] = tap < order ? coefficients[tap] : 0;
  }
}

template <typename TSum, int Order>
[[gnu::always_inline]] KORVA_FLAC_VECTOR_TARGET inline void
PredictOfOrderVector(int32_t* samples, uint32_t count, const int32_t* coefficients, uint32_t shift)
{
  using TSigned = std::make_signed_t<TSum>;
  constexpr int kHeld = kHeldRegisters<Order>;
  constexpr int kGroups = kLoadedGroups<Order>;
  // The samples before the first whose loads all fall within the block go
  // the scalar way.
  constexpr uint32_t kStart = kNearTaps + kHeldTaps<Order> + 8 * kGroups;
  const uint32_t head = count < kStart ? count : kStart;
  PredictOfOrder<TSum, int32_t, Order>(samples, head, coefficients, shift, std::make_index_sequence<Order - 1>());
  if (count <= kStart)
    return;

  __m128i heldEven[kHeld], heldOdd[kHeld], held[kHeld];
  for (int r = 0; r < kHeld; ++r)
  {
    int32_t lanes[4];
    LaneCoefficients(coefficients, Order, kNearTaps + 4 * r, lanes);
    heldEven[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
    heldOdd[r] = _mm_srli_epi64(heldEven[r], 32);
    held[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + kStart - kNearTaps - 4 * (r + 1)));
  }
  __m256i loadedEven[kGroups > 0 ? kGroups : 1], loadedOdd[kGroups > 0 ? kGroups : 1];
  for (int g = 0; g < kGroups; ++g)
  {
    int32_t lanes[8];
    LaneCoefficients(coefficients, Order, kNearTaps + kHeldTaps<Order> + 8 * g, lanes);
    loadedEven[g] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
    loadedOdd[g] = _mm256_srli_epi64(loadedEven[g], 32);
  }
  // The near taps are summed in 64 bits whatever TSum is: cut to 32 bits
  // the sum is the same, and 32-bit lanes would tempt a compiler to pack the
  // four products into one vector multiply, far slower on the chain.
  uint64_t c[kNearTaps];
  for (int j = 0; j < kNearTaps; ++j)
    c[j] = Widen<uint64_t>(coefficients[j]);
  uint64_t x1 = Widen<uint64_t>(samples[kStart - 1]);
  uint64_t x2 = Widen<uint64_t>(samples[kStart - 2]);
  uint64_t x3 = Widen<uint64_t>(samples[kStart - 3]);
  uint64_t x4 = Widen<uint64_t>(samples[kStart - 4]);
  for (uint32_t i = kStart; i < count; ++i)
  {
    __m128i total = _mm_setzero_si128();
    for (int r = 0; r < kHeld; ++r)
    {
      total = _mm_add_epi64(total, _mm_mul_epi32(held[r], heldEven[r]));
      total = _mm_add_epi64(total, _mm_mul_epi32(_mm_srli_epi64(held[r], 32), heldOdd[r]));
    }
    if constexpr (kGroups > 0)
    {
      const int32_t* oldest = samples + i - kNearTaps - kHeldTaps<Order>;
      __m256i products = _mm256_setzero_si256();
      for (int g = 0; g < kGroups; ++g)
      {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(oldest - 8 * (g + 1)));
        products = _mm256_add_epi64(products, _mm256_mul_epi32(x, loadedEven[g]));
        products = _mm256_add_epi64(products, _mm256_mul_epi32(_mm256_srli_epi64(x, 32), loadedOdd[g]));
      }
      total =
          _mm_add_epi64(total, _mm_add_epi64(_mm256_castsi256_si128(products), _mm256_extracti128_si256(products, 1)));
    }
    total = _mm_add_epi64(total, _mm_unpackhi_epi64(total, total));
    uint64_t sum = static_cast<uint64_t>(_mm_cvtsi128_si64(total));
    sum += c[3] * x4 + c[2] * x3 + c[1] * x2;
    sum += c[0] * x1;
    const auto prediction = static_cast<TSum>(static_cast<TSigned>(static_cast<TSum>(sum)) >> shift);
    const auto value = static_cast<int32_t>(Widen<TSum>(samples[i]) + prediction);
    samples[i] = value;
    // x4 moves into the held registers: each passes its oldest lane on.
    for (int r = kHeld - 1; r > 0; --r)
      held[r] = _mm_alignr_epi8(held[r - 1], held[r], 4);
    held[0] = _mm_alignr_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(x4)), held[0], 4);
    x4 = x3;
    x3 = x2;
    x2 = x1;
    x1 = Widen<uint64_t>(value);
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

#endif

KORVA_TARGET_CLONES void PredictScalar32(int32_t* samples, uint32_t count, const int32_t* coefficients, uint32_t order,
                                        uint32_t shift)
{
  PredictAnyOrder<uint32_t>(samples, count, coefficients, order, shift, std::make_index_sequence<kMaxOrder>());
}

KORVA_TARGET_CLONES void PredictScalar64(int32_t* samples, uint32_t count, const int32_t* coefficients, uint32_t order,
                                        uint32_t shift)
{
  PredictAnyOrder<uint64_t>(samples, count, coefficients, order, shift, std::make_index_sequence<kMaxOrder>());
}

using PredictFunction = void (*)(int32_t*, uint32_t, const int32_t*, uint32_t, uint32_t);

#if defined(KORVA_FLAC_VECTOR_KERNELS)
constexpr PredictFunction kVector32 = &PredictVector32;
constexpr PredictFunction kVector64 = &PredictVector64;
#else
constexpr PredictFunction kVector32 = nullptr;
constexpr PredictFunction kVector64 = nullptr;
#endif

// The vector loop (null where there is none) when asked for and the
// processor runs it, else the scalar one.
void PredictWith(EFlacKernels kernels, PredictFunction vector, PredictFunction scalar, int32_t* samples, uint32_t count,
                 const int32_t* coefficients, uint32_t order, uint32_t shift)
{
#if defined(KORVA_FLAC_VECTOR_KERNELS)
  if (vector != nullptr && order >= kFirstVectorOrder && kernels == EFlacKernels::Fastest && VectorKernelsSupported())
    return vector(samples, count, coefficients, order, shift);
#endif
  (void)kernels;
  (void)vector;
  scalar(samples, count, coefficients, order, shift);
}

} // namespace

bool FlacPredictionFitsIn32Bits(uint32_t depth, uint32_t precision, uint32_t order)
{
  // Each product is below 2^(depth + precision - 2) in magnitude, and order
  // of them below 2^(depth + precision - 2 + ceil(log2(order))).
  const uint32_t orderBits = order <= 1 ? 0 : 32 - static_cast<uint32_t>(__builtin_clz(order - 1));
  return depth + precision + orderBits <= 32;
}

void PredictFlacSamples32(int32_t* samples, uint32_t count, const int32_t* coefficients, uint32_t order, uint32_t shift,
                          EFlacKernels kernels)
{
  PredictWith(kernels, kVector32, PredictScalar32, samples, count, coefficients, order, shift);
}

void PredictFlacSamples64(int32_t* samples, uint32_t count, const int32_t* coefficients, uint32_t order, uint32_t shift,
                          EFlacKernels kernels)
{
  PredictWith(kernels, kVector64, PredictScalar64, samples, count, coefficients, order, shift);
}

KORVA_TARGET_CLONES void PredictFlacWideSamples(int64_t* samples, uint32_t count, const int32_t* coefficients,
                                               uint32_t order, uint32_t shift)
{
  PredictAnyOrder<uint64_t>(samples, count, coefficients, order, shift, std::make_index_sequence<kMaxOrder>());
}

} // namespace Korva::Audio

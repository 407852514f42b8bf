#include <Korva/Audio/IO/FlacPredictor.h>

#include <cstddef>
#include <type_traits>
#include <utility>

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

} // namespace

bool FlacPredictionFitsIn32Bits(uint32_t depth, uint32_t precision, uint32_t order)
{
  // Each product is below 2^(depth + precision - 2) in magnitude, and order
  // of them below 2^(depth + precision - 2 + ceil(log2(order))).
  const uint32_t orderBits = order <= 1 ? 0 : 32 - static_cast<uint32_t>(__builtin_clz(order - 1));
  return depth + precision + orderBits <= 32;
}

KORVA_FLAC_TARGETS void PredictFlacSamples32(int32_t* samples, uint32_t count, const int32_t* coefficients,
                                             uint32_t order, uint32_t shift)
{
  PredictAnyOrder<uint32_t>(samples, count, coefficients, order, shift, std::make_index_sequence<kMaxOrder>());
}

KORVA_FLAC_TARGETS void PredictFlacSamples64(int32_t* samples, uint32_t count, const int32_t* coefficients,
                                             uint32_t order, uint32_t shift)
{
  PredictAnyOrder<uint64_t>(samples, count, coefficients, order, shift, std::make_index_sequence<kMaxOrder>());
}

KORVA_FLAC_TARGETS void PredictFlacWideSamples(int64_t* samples, uint32_t count, const int32_t* coefficients,
                                               uint32_t order, uint32_t shift)
{
  PredictAnyOrder<uint64_t>(samples, count, coefficients, order, shift, std::make_index_sequence<kMaxOrder>());
}

} // namespace Korva::Audio

#include <Korva/Audio/IO/StreamCodec/StreamDecorrelation.h>

#include <Korva/Audio/IO/StreamCodec/StreamCodecFormat.h>

#include <climits>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define KORVA_STREAM_VECTOR_PASSES 1
#else
#define KORVA_STREAM_VECTOR_PASSES 0
#endif

namespace Korva::Audio::DSP {

namespace {

// The per-frame steps are forced inline: the paired loops of two steppers
// are large enough that the compiler would otherwise call them per frame.
#define KORVA_STEP_INLINE inline __attribute__((always_inline))

inline int32_t SecondOrder(int32_t term, int32_t s0, int32_t s1)
{
  return term == 17 ? int32_t(2 * int64_t(s0) - s1) : int32_t((3 * int64_t(s0) - s1) >> 1);
}

// One channel's step with the prediction already taken.
template <bool Encode>
KORVA_STEP_INLINE int32_t Step(int32_t delta, int32_t& weight, int32_t source, int32_t value, int32_t& sample)
{
  const int32_t predicted = ApplyStreamWeight(weight, source);
  int32_t residual;
  if (Encode)
  {
    sample = value;
    residual = int32_t(uint32_t(value) - uint32_t(predicted));
  }
  else
  {
    residual = value;
    sample = int32_t(uint32_t(value) + uint32_t(predicted));
  }
  UpdateStreamWeight(weight, delta, source, residual);
  return Encode ? residual : sample;
}

// The kernels, one per kind of term, as steppers: a pass's state in locals
// (the compiler need not fear the buffer aliases it), one frame per Step,
// and the state written back by Finish. One stepper runs alone, or two of
// independent passes run in one loop, so that their dependency chains (each
// sample's weight waits for the last one's residual) overlap.

// Second-order terms with the two history values in registers.
template <bool Encode, int32_t Term, int Channels>
struct TSecondOrder
{
  explicit TSecondOrder(StreamDecorrPass& pass)
      : pass(pass), weightA(pass.weightA), weightB(pass.weightB), delta(pass.delta), a0(pass.samplesA[0]),
        a1(pass.samplesA[1]), b0(pass.samplesB[0]), b1(pass.samplesB[1])
  {}
  KORVA_STEP_INLINE void Step(int32_t* frame, uint32_t)
  {
    int32_t sampleA;
    frame[0] = ::Korva::Audio::DSP::Step<Encode>(delta, weightA, SecondOrder(Term, a0, a1), frame[0], sampleA);
    a1 = a0;
    a0 = sampleA;
    if (Channels == 2)
    {
      int32_t sampleB;
      frame[1] = ::Korva::Audio::DSP::Step<Encode>(delta, weightB, SecondOrder(Term, b0, b1), frame[1], sampleB);
      b1 = b0;
      b0 = sampleB;
    }
  }
  void Finish()
  {
    pass.samplesA[0] = a0, pass.samplesA[1] = a1;
    pass.weightA = weightA;
    if (Channels == 2)
    {
      pass.samplesB[0] = b0, pass.samplesB[1] = b1;
      pass.weightB = weightB;
    }
  }
  StreamDecorrPass& pass;
  int32_t weightA, weightB, delta, a0, a1, b0, b1;
};

// Terms 1 to 8: the sample that many back in the 8-entry circular history.
template <bool Encode, int Channels>
struct TDelayed
{
  explicit TDelayed(StreamDecorrPass& pass)
      : pass(pass), weightA(pass.weightA), weightB(pass.weightB), delta(pass.delta), term(uint32_t(pass.term))
  {
    std::memcpy(a, pass.samplesA, sizeof a);
    std::memcpy(b, pass.samplesB, sizeof b);
  }
  KORVA_STEP_INLINE void Step(int32_t* frame, uint32_t i)
  {
    const uint32_t m = i & 7, k = (i + term) & 7;
    frame[0] = ::Korva::Audio::DSP::Step<Encode>(delta, weightA, a[m], frame[0], a[k]);
    if (Channels == 2)
      frame[1] = ::Korva::Audio::DSP::Step<Encode>(delta, weightB, b[m], frame[1], b[k]);
  }
  void Finish()
  {
    std::memcpy(pass.samplesA, a, sizeof a);
    pass.weightA = weightA;
    if (Channels == 2)
    {
      std::memcpy(pass.samplesB, b, sizeof b);
      pass.weightB = weightB;
    }
  }
  StreamDecorrPass& pass;
  int32_t weightA, weightB, delta;
  uint32_t term;
  int32_t a[8], b[8];
};

// Terms -1 to -3 (two channels): from the other channel, the weights
// clipped to +-1024. The term is a template argument: a pair of cross passes
// then runs without a branch per frame, and its step is inlined.
template <bool Encode, int32_t Term>
struct TCross
{
  explicit TCross(StreamDecorrPass& pass)
      : pass(pass), weightA(pass.weightA), weightB(pass.weightB), delta(pass.delta), a(pass.samplesA[0]),
        b(pass.samplesB[0])
  {}
  KORVA_STEP_INLINE int32_t Cross(int32_t& weight, int32_t source, int32_t& value)
  {
    const int32_t predicted = ApplyStreamWeight(weight, source);
    const int32_t residual = Encode ? int32_t(uint32_t(value) - uint32_t(predicted)) : value;
    const int32_t sample = Encode ? value : int32_t(uint32_t(value) + uint32_t(predicted));
    UpdateStreamWeightClipped(weight, delta, source, residual);
    value = Encode ? residual : sample;
    return sample;
  }
  KORVA_STEP_INLINE void Step(int32_t* frame, uint32_t)
  {
    int32_t& left = frame[0];
    int32_t& right = frame[1];
    if (Term == -1)
    {
      const int32_t l = Cross(weightA, a, left);
      a = Cross(weightB, l, right);
    }
    else if (Term == -2)
    {
      const int32_t r = Cross(weightB, b, right);
      b = Cross(weightA, r, left);
    }
    else
    {
      const int32_t l = Cross(weightA, a, left);
      const int32_t r = Cross(weightB, b, right);
      a = r;
      b = l;
    }
  }
  void Finish()
  {
    pass.weightA = weightA;
    pass.weightB = weightB;
    pass.samplesA[0] = a;
    pass.samplesB[0] = b;
  }
  StreamDecorrPass& pass;
  int32_t weightA, weightB, delta, a, b;
};

// Calls run with the stepper of the pass's term.
template <bool Encode, int Channels, class Run>
inline void WithStepper(StreamDecorrPass& pass, Run&& run)
{
  if (Channels == 2 && pass.term == -1)
    run(TCross<Encode, -1>(pass));
  else if (Channels == 2 && pass.term == -2)
    run(TCross<Encode, -2>(pass));
  else if (Channels == 2 && pass.term < 0)
    run(TCross<Encode, -3>(pass));
  else if (pass.term == 17)
    run(TSecondOrder<Encode, 17, Channels>(pass));
  else if (pass.term == 18)
    run(TSecondOrder<Encode, 18, Channels>(pass));
  else
    run(TDelayed<Encode, Channels>(pass));
}

template <bool Encode, int Channels>
void RunPass(StreamDecorrPass& pass, int32_t* buffer, uint32_t count)
{
  WithStepper<Encode, Channels>(pass, [&](auto stepper) {
    for (uint32_t i = 0; i < count; ++i)
      stepper.Step(buffer + Channels * i, i);
    stepper.Finish();
  });
}

template <bool Encode, int Channels>
void RunPassPair(StreamDecorrPass& first, int32_t* firstBuffer, StreamDecorrPass& second, int32_t* secondBuffer,
                 uint32_t count)
{
  WithStepper<Encode, Channels>(first, [&](auto one) {
    WithStepper<Encode, Channels>(second, [&](auto other) {
      for (uint32_t i = 0; i < count; ++i)
      {
        one.Step(firstBuffer + Channels * i, i);
        other.Step(secondBuffer + Channels * i, i);
      }
      one.Finish();
      other.Finish();
    });
  });
}

// The search's runs read a pass's input from one buffer and write its
// residuals to another (or, for a warm-up, read the input backwards and
// keep nothing). A delayed term then takes its source straight from the
// input, `term` frames back, instead of from a circular history in memory.

// Frames read forwards, residuals written to `out`.
template <int Channels>
struct TForwardFrames
{
  KORVA_STEP_INLINE const int32_t* In(uint32_t i) const { return in + Channels * i; }
  KORVA_STEP_INLINE void Put(uint32_t i, const int32_t* value) const
  {
    out[Channels * i] = value[0];
    if (Channels == 2)
      out[Channels * i + 1] = value[1];
  }
  const int32_t* in;
  int32_t* out;
};

// Frames read from the last to the first, results dropped.
template <int Channels>
struct TReversedFrames
{
  KORVA_STEP_INLINE const int32_t* In(uint32_t i) const { return in + Channels * (count - 1 - i); }
  KORVA_STEP_INLINE void Put(uint32_t, const int32_t*) const {}
  const int32_t* in;
  uint32_t count;
};

// Terms 1 to 8 when encoding with the input kept: the source of frame i is
// input frame i - term, or, for the first `term` frames, the history.
// Finish leaves the history as the in-place run leaves it.
template <int Channels>
struct TDelayedDirect
{
  explicit TDelayedDirect(StreamDecorrPass& pass)
      : pass(pass), weightA(pass.weightA), weightB(pass.weightB), delta(pass.delta), term(uint32_t(pass.term))
  {}
  template <bool Head, class Frames>
  KORVA_STEP_INLINE void Step(const Frames& frames, uint32_t i, int32_t* frame)
  {
    int32_t sourceA, sourceB = 0;
    if (Head && i < term)
    {
      sourceA = pass.samplesA[i];
      if (Channels == 2)
        sourceB = pass.samplesB[i];
    }
    else
    {
      const int32_t* back = frames.In(i - term);
      sourceA = back[0];
      if (Channels == 2)
        sourceB = back[1];
    }
    int32_t ignored;
    frame[0] = ::Korva::Audio::DSP::Step<true>(delta, weightA, sourceA, frame[0], ignored);
    if (Channels == 2)
      frame[1] = ::Korva::Audio::DSP::Step<true>(delta, weightB, sourceB, frame[1], ignored);
  }
  template <class Frames>
  void Finish(const Frames& frames, uint32_t count)
  {
    for (uint32_t i = count > 8 ? count - 8 : 0; i < count; ++i)
    {
      const uint32_t k = (i + term) & 7;
      pass.samplesA[k] = frames.In(i)[0];
      if (Channels == 2)
        pass.samplesB[k] = frames.In(i)[1];
    }
    pass.weightA = weightA;
    if (Channels == 2)
      pass.weightB = weightB;
  }
  StreamDecorrPass& pass;
  int32_t weightA, weightB, delta;
  uint32_t term;
};

// One frame of any stepper through the frames: the in-place steppers work
// on a copy of the frame.
template <bool Head, class Stepper, class Frames>
KORVA_STEP_INLINE void StepFrame(Stepper& stepper, const Frames&, uint32_t i, int32_t* frame)
{
  stepper.Step(frame, i);
}
template <bool Head, int Channels, class Frames>
KORVA_STEP_INLINE void StepFrame(TDelayedDirect<Channels>& stepper, const Frames& frames, uint32_t i, int32_t* frame)
{
  stepper.template Step<Head>(frames, i, frame);
}
template <class Stepper, class Frames>
inline void FinishFrames(Stepper& stepper, const Frames&, uint32_t)
{
  stepper.Finish();
}
template <int Channels, class Frames>
inline void FinishFrames(TDelayedDirect<Channels>& stepper, const Frames& frames, uint32_t count)
{
  stepper.Finish(frames, count);
}

template <int Channels, class Run>
inline void WithDirectStepper(StreamDecorrPass& pass, Run&& run)
{
  if (pass.term >= 1 && pass.term <= 8)
    run(TDelayedDirect<Channels>(pass));
  else
    WithStepper<true, Channels>(pass, run);
}

template <bool Head, int Channels, class Stepper, class Frames>
KORVA_STEP_INLINE void RunFrame(Stepper& stepper, const Frames& frames, uint32_t i)
{
  const int32_t* in = frames.In(i);
  int32_t frame[2] = {in[0], Channels == 2 ? in[1] : 0};
  StepFrame<Head>(stepper, frames, i, frame);
  frames.Put(i, frame);
}

// The first 8 frames may reach into the history; the rest never do.
constexpr uint32_t kHeadFrames = 8;

#if KORVA_STREAM_VECTOR_PASSES

// The AVX2 kernel of a pair of two-channel passes past their head frames:
// the four weights (first pass A and B, second pass A and B) in the four
// 64-bit lanes of one register, each lane's low half used. A frame is one
// multiply, a subtract, a shift and two sign steps on the weights' chain,
// where the plain loop runs four such chains of scalar steps side by side
// and is bound by their instruction count. Run on a processor without AVX2
// it would fault: it runs only where FastestStreamKernel chose it.
#define KORVA_AVX2 __attribute__((target("avx2")))
#define KORVA_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// A frame's two samples, each widened to a 64-bit lane.
template <class Frames>
KORVA_AVX2_INLINE __m128i WideFrame(const Frames& frames, uint32_t i)
{
  return _mm_cvtepi32_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(frames.In(i))));
}

// A stepper's two sources of frame i (past the head), widened: while
// encoding, every kind of term predicts from the input alone.
template <class Frames>
KORVA_AVX2_INLINE __m128i VectorSources(const TDelayedDirect<2>& stepper, const Frames& frames, uint32_t i)
{
  return WideFrame(frames, i - stepper.term);
}
// Exact in the 64-bit lanes; the low 32 bits of a lane are the plain code's
// int32 result (a logical shift leaves the same low bits as an arithmetic
// one).
template <int32_t Term, class Frames>
KORVA_AVX2_INLINE __m128i VectorSources(const TSecondOrder<true, Term, 2>&, const Frames& frames, uint32_t i)
{
  const __m128i last = WideFrame(frames, i - 1), before = WideFrame(frames, i - 2);
  const __m128i twice = _mm_add_epi64(last, last);
  if (Term == 17)
    return _mm_sub_epi64(twice, before);
  return _mm_srli_epi64(_mm_sub_epi64(_mm_add_epi64(twice, last), before), 1);
}
// Term -1: A from the last frame's B, B from this frame's A; -2: A from this
// frame's B, B from the last frame's A; -3: each from the other channel of
// the last frame.
template <int32_t Term, class Frames>
KORVA_AVX2_INLINE __m128i VectorSources(const TCross<true, Term>&, const Frames& frames, uint32_t i)
{
  const __m128i both = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(frames.In(i))),
                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(frames.In(i - 1))));
  constexpr int order =
      Term == -1 ? _MM_SHUFFLE(0, 0, 0, 3) : (Term == -2 ? _MM_SHUFFLE(0, 0, 2, 1) : _MM_SHUFFLE(0, 0, 2, 3));
  return _mm_cvtepi32_epi64(_mm_shuffle_epi32(both, order));
}

template <class Stepper>
constexpr bool kClipsWeights = false;
template <int32_t Term>
constexpr bool kClipsWeights<TCross<true, Term>> = true;

// The steppers with vector sources (the in-place delayed stepper only takes
// terms no preset uses).
template <class Stepper>
constexpr bool kVectorSources = true;
template <>
constexpr bool kVectorSources<TDelayed<true, 2>> = false;

KORVA_AVX2_INLINE __m256i JoinLanes(__m128i first, __m128i second)
{
  return _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
}

// The residuals of a frame to the two passes' outputs (a warm-up keeps none).
KORVA_AVX2_INLINE void PutResiduals(const TForwardFrames<2>& first, const TForwardFrames<2>& second, uint32_t i,
                                    __m256i residuals)
{
  const __m256i packed = _mm256_shuffle_epi32(residuals, _MM_SHUFFLE(3, 1, 2, 0));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(first.out + 2 * i), _mm256_castsi256_si128(packed));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(second.out + 2 * i), _mm256_extracti128_si256(packed, 1));
}
KORVA_AVX2_INLINE void PutResiduals(const TReversedFrames<2>&, const TReversedFrames<2>&, uint32_t, __m256i) {}

// The weights' lanes: two 32-bit values per lane, the second unused.
KORVA_AVX2_INLINE __m256i WeightLanes(int32_t firstA, int32_t firstB, int32_t secondA, int32_t secondB)
{
  return _mm256_setr_epi32(firstA, 0, firstB, 0, secondA, 0, secondB, 0);
}

// Frames [from, count) of the two steppers. Each weight moves as
// UpdateStreamWeight moves it: the sign of the source times the sign of the
// residual, times delta (two sign steps). The residual is taken as
// (1024 x input + 511 - weight x source) >> 10, which equals
// input - ((weight x source + 512) >> 10) to the last of its low 32 bits and
// spares the chain an add. Cross terms clip their weights to +-1024 after
// every step; the clip of a step that did not move the weight is a no-op
// for a weight already within the bounds, which VectorBodyFits checks.
template <class First, class Second, class Frames>
KORVA_AVX2 void RunPairBodyAvx2(First& first, const Frames& firstFrames, Second& second, const Frames& secondFrames,
                                uint32_t from, uint32_t count)
{
  constexpr bool clips = kClipsWeights<First> || kClipsWeights<Second>;
  constexpr int32_t firstLow = kClipsWeights<First> ? -1024 : INT32_MIN;
  constexpr int32_t firstHigh = kClipsWeights<First> ? 1024 : INT32_MAX;
  constexpr int32_t secondLow = kClipsWeights<Second> ? -1024 : INT32_MIN;
  constexpr int32_t secondHigh = kClipsWeights<Second> ? 1024 : INT32_MAX;
  const __m256i low = WeightLanes(firstLow, firstLow, secondLow, secondLow);
  const __m256i high = WeightLanes(firstHigh, firstHigh, secondHigh, secondHigh);
  const __m256i deltas = WeightLanes(first.delta, first.delta, second.delta, second.delta);
  const __m256i rounding = _mm256_set1_epi64x(511);
  __m256i weights = WeightLanes(first.weightA, first.weightB, second.weightA, second.weightB);
  for (uint32_t i = from; i < count; ++i)
  {
    const __m256i sources = JoinLanes(VectorSources(first, firstFrames, i), VectorSources(second, secondFrames, i));
    const __m256i inputs = JoinLanes(WideFrame(firstFrames, i), WideFrame(secondFrames, i));
    const __m256i scaled = _mm256_add_epi64(_mm256_slli_epi64(inputs, 10), rounding);
    const __m256i steps = _mm256_sign_epi32(deltas, sources);
    const __m256i residuals = _mm256_srli_epi64(_mm256_sub_epi64(scaled, _mm256_mul_epi32(weights, sources)), 10);
    weights = _mm256_add_epi32(weights, _mm256_sign_epi32(steps, residuals));
    if (clips)
      weights = _mm256_min_epi32(_mm256_max_epi32(weights, low), high);
    PutResiduals(firstFrames, secondFrames, i, residuals);
  }
  alignas(32) int32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), weights);
  first.weightA = lanes[0], first.weightB = lanes[2];
  second.weightA = lanes[4], second.weightB = lanes[6];
}

#undef KORVA_AVX2
#undef KORVA_AVX2_INLINE

// The history the in-place steppers keep, as stepping up to frame `next`
// would have left it (the vector body keeps none; a direct stepper's
// Finish reads the frames).
template <class Frames>
inline void CatchUpHistory(TDelayedDirect<2>&, const Frames&, uint32_t)
{}
template <int32_t Term, class Frames>
inline void CatchUpHistory(TSecondOrder<true, Term, 2>& stepper, const Frames& frames, uint32_t next)
{
  stepper.a0 = frames.In(next - 1)[0], stepper.a1 = frames.In(next - 2)[0];
  stepper.b0 = frames.In(next - 1)[1], stepper.b1 = frames.In(next - 2)[1];
}
template <int32_t Term, class Frames>
inline void CatchUpHistory(TCross<true, Term>& stepper, const Frames& frames, uint32_t next)
{
  const int32_t* last = frames.In(next - 1);
  if (Term != -2)
    stepper.a = last[1];
  if (Term != -1)
    stepper.b = last[0];
}

inline bool WithinClip(int32_t weight)
{
  return weight >= -1024 && weight <= 1024;
}
template <class Stepper>
inline bool VectorBodyFits(const Stepper& stepper)
{
  return !kClipsWeights<Stepper> || (WithinClip(stepper.weightA) && WithinClip(stepper.weightB));
}

#endif // KORVA_STREAM_VECTOR_PASSES

// The pair's frames past the head, by the chosen kernel.
template <int Channels, class First, class Second, class Frames>
inline void RunPairBody(First& one, const Frames& firstFrames, Second& other, const Frames& secondFrames, uint32_t head,
                        uint32_t count, EStreamKernel kernel)
{
#if KORVA_STREAM_VECTOR_PASSES
  if constexpr (Channels == 2 && kVectorSources<First> && kVectorSources<Second>)
    if (kernel == EStreamKernel::Vector && head < count && VectorBodyFits(one) && VectorBodyFits(other))
    {
      RunPairBodyAvx2(one, firstFrames, other, secondFrames, head, count);
      CatchUpHistory(one, firstFrames, count);
      CatchUpHistory(other, secondFrames, count);
      return;
    }
#endif
  (void)kernel;
  for (uint32_t i = head; i < count; ++i)
  {
    RunFrame<false, Channels>(one, firstFrames, i);
    RunFrame<false, Channels>(other, secondFrames, i);
  }
}

template <int Channels, class Frames>
void RunFrames(StreamDecorrPass& pass, const Frames& frames, uint32_t count)
{
  WithDirectStepper<Channels>(pass, [&](auto running) {
    auto stepper = running;  // see RunFramesPair
    const uint32_t head = count < kHeadFrames ? count : kHeadFrames;
    for (uint32_t i = 0; i < head; ++i)
      RunFrame<true, Channels>(stepper, frames, i);
    for (uint32_t i = head; i < count; ++i)
      RunFrame<false, Channels>(stepper, frames, i);
    FinishFrames(stepper, frames, count);
  });
}

template <int Channels, class Frames>
void RunFramesPair(StreamDecorrPass& first, const Frames& firstFrames, StreamDecorrPass& second,
                   const Frames& secondFrames, uint32_t count, EStreamKernel kernel)
{
  WithDirectStepper<Channels>(first, [&](auto runningOne) {
    WithDirectStepper<Channels>(second, [&](auto runningOther) {
      // Copies local to the loop, whose address nothing else sees: the
      // compiler then keeps the weights in registers. Reached through the
      // outer lambda's frame, they would be stored and loaded again around
      // every frame (a write to the output might alias them), which puts a
      // store-to-load forwarding on each weight's dependency chain.
      auto one = runningOne;
      auto other = runningOther;
      const uint32_t head = count < kHeadFrames ? count : kHeadFrames;
      for (uint32_t i = 0; i < head; ++i)
      {
        RunFrame<true, Channels>(one, firstFrames, i);
        RunFrame<true, Channels>(other, secondFrames, i);
      }
      RunPairBody<Channels>(one, firstFrames, other, secondFrames, head, count, kernel);
      FinishFrames(one, firstFrames, count);
      FinishFrames(other, secondFrames, count);
    });
  });
}

// The history entries a pass stores, in order: {channel, entry}.
int HistoryLayout(int32_t term, bool stereo, int8_t (*layout)[2])
{
  int n = 0;
  if (term > 8)
  {
    for (int c = 0; c < (stereo ? 2 : 1); ++c)
      for (int e = 0; e < 2; ++e)
        layout[n][0] = int8_t(c), layout[n++][1] = int8_t(e);
  }
  else if (term < 0)
  {
    layout[n][0] = 0, layout[n++][1] = 0;
    layout[n][0] = 1, layout[n++][1] = 0;
  }
  else
    for (int e = 0; e < term; ++e)
      for (int c = 0; c < (stereo ? 2 : 1); ++c)
        layout[n][0] = int8_t(c), layout[n++][1] = int8_t(e);
  return n;
}

inline int32_t& HistoryEntry(StreamDecorrPass& pass, int channel, int entry)
{
  return channel ? pass.samplesB[entry] : pass.samplesA[entry];
}

int TermCode(int32_t term) { return term == 17 ? 14 : (term == 18 ? 15 : term + 3); }

// -100 for an invalid code.
int32_t CodeTerm(int code)
{
  if (code == 14)
    return 17;
  if (code == 15)
    return 18;
  if (code == 3 || code >= 12)
    return -100;
  return code - 3;
}

#undef KORVA_STEP_INLINE

} // namespace

void DecorrelateMono(StreamDecorrPass& pass, int32_t* buffer, uint32_t count) { RunPass<true, 1>(pass, buffer, count); }
void DecorrelateStereo(StreamDecorrPass& pass, int32_t* buffer, uint32_t count)
{
  RunPass<true, 2>(pass, buffer, count);
}
void RecorrelateMono(StreamDecorrPass& pass, int32_t* buffer, uint32_t count) { RunPass<false, 1>(pass, buffer, count); }
void RecorrelateStereo(StreamDecorrPass& pass, int32_t* buffer, uint32_t count)
{
  RunPass<false, 2>(pass, buffer, count);
}
void DecorrelatePair(StreamDecorrPass& first, int32_t* firstBuffer, StreamDecorrPass& second, int32_t* secondBuffer,
                     uint32_t count, bool stereo)
{
  if (stereo)
    RunPassPair<true, 2>(first, firstBuffer, second, secondBuffer, count);
  else
    RunPassPair<true, 1>(first, firstBuffer, second, secondBuffer, count);
}

void WarmUpPass(StreamDecorrPass& pass, const int32_t* buffer, uint32_t count, bool stereo)
{
  if (stereo)
    RunFrames<2>(pass, TReversedFrames<2>{buffer, count}, count);
  else
    RunFrames<1>(pass, TReversedFrames<1>{buffer, count}, count);
}

void WarmUpPair(StreamDecorrPass& first, const int32_t* firstBuffer, StreamDecorrPass& second,
                const int32_t* secondBuffer, uint32_t count, bool stereo, EStreamKernel kernel)
{
  if (stereo)
    RunFramesPair<2>(first, TReversedFrames<2>{firstBuffer, count}, second, TReversedFrames<2>{secondBuffer, count},
                     count, kernel);
  else
    RunFramesPair<1>(first, TReversedFrames<1>{firstBuffer, count}, second, TReversedFrames<1>{secondBuffer, count},
                     count, kernel);
}

void DecorrelateInto(StreamDecorrPass& pass, const int32_t* in, int32_t* out, uint32_t count, bool stereo)
{
  if (stereo)
    RunFrames<2>(pass, TForwardFrames<2>{in, out}, count);
  else
    RunFrames<1>(pass, TForwardFrames<1>{in, out}, count);
}

void DecorrelatePairInto(StreamDecorrPass& first, const int32_t* firstIn, int32_t* firstOut, StreamDecorrPass& second,
                         const int32_t* secondIn, int32_t* secondOut, uint32_t count, bool stereo, EStreamKernel kernel)
{
  if (stereo)
    RunFramesPair<2>(first, TForwardFrames<2>{firstIn, firstOut}, second, TForwardFrames<2>{secondIn, secondOut}, count,
                     kernel);
  else
    RunFramesPair<1>(first, TForwardFrames<1>{firstIn, firstOut}, second, TForwardFrames<1>{secondIn, secondOut}, count,
                     kernel);
}

void RotateStreamHistory(StreamDecorrPass& pass, uint32_t count, bool stereo)
{
  if (pass.term < 1 || pass.term > 8 || (count & 7) == 0)
    return;
  int32_t copy[8];
  for (int c = 0; c < (stereo ? 2 : 1); ++c)
  {
    int32_t* samples = c ? pass.samplesB : pass.samplesA;
    std::memcpy(copy, samples, sizeof copy);
    for (uint32_t k = 0; k < 8; ++k)
      samples[k] = copy[(count + k) & 7];
  }
}

void PredictStreamSample(StreamDecorrPasses& passes, uint32_t index, const int32_t* in, bool stereo,
                         StreamPassTrace& trace)
{
  const int channels = stereo ? 2 : 1;
  for (int c = 0; c < channels; ++c)
    trace.input[0][c] = in[c];
  for (int k = 0; k < passes.count; ++k)
  {
    StreamDecorrPass& pass = passes.passes[k];
    for (int c = 0; c < channels; ++c)
    {
      int32_t* samples = c ? pass.samplesB : pass.samplesA;
      int32_t source;
      if (pass.term > 8)
        source = SecondOrder(pass.term, samples[0], samples[1]);
      else if (pass.term > 0)
        source = samples[index & 7];
      else
        source = c ? pass.samplesB[0] : pass.samplesA[0];  // -3 only: hybrid blocks use no other
      const int32_t weight = c ? pass.weightB : pass.weightA;
      trace.source[k][c] = source;
      trace.input[k + 1][c] = int32_t(uint32_t(trace.input[k][c]) - uint32_t(ApplyStreamWeight(weight, source)));
    }
  }
}

void SettleStreamSample(StreamDecorrPasses& passes, uint32_t index, int32_t* reconstructed, bool stereo,
                        StreamPassTrace& trace)
{
  const int channels = stereo ? 2 : 1;
  int32_t value[2] = {reconstructed[0], stereo ? reconstructed[1] : 0};
  for (int k = passes.count - 1; k >= 0; --k)
  {
    StreamDecorrPass& pass = passes.passes[k];
    int32_t sample[2];
    for (int c = 0; c < channels; ++c)
    {
      int32_t& weight = c ? pass.weightB : pass.weightA;
      const int32_t source = trace.source[k][c];
      sample[c] = int32_t(uint32_t(value[c]) + uint32_t(ApplyStreamWeight(weight, source)));
      if (pass.term < 0)
        UpdateStreamWeightClipped(weight, pass.delta, source, value[c]);
      else
        UpdateStreamWeight(weight, pass.delta, source, value[c]);
    }
    for (int c = 0; c < channels; ++c)
    {
      int32_t* samples = c ? pass.samplesB : pass.samplesA;
      if (pass.term > 8)
      {
        samples[1] = samples[0];
        samples[0] = sample[c];
      }
      else if (pass.term > 0)
        samples[(index + uint32_t(pass.term)) & 7] = sample[c];
    }
    if (pass.term < 0)
    {
      pass.samplesA[0] = sample[1];
      pass.samplesB[0] = sample[0];
    }
    value[0] = sample[0];
    value[1] = sample[1];
  }
  reconstructed[0] = value[0];
  if (stereo)
    reconstructed[1] = value[1];
}

int32_t StreamPresetTerm(int32_t term, bool monoData, bool crossDecorr)
{
  if (term >= 0)
    return term;
  return monoData ? 1 : (crossDecorr ? term : -3);
}

int WriteStreamDecorrelation(StreamDecorrPasses& passes, EStreamPresetTable table, bool monoData,
                             bool crossDecorr, uint8_t* out)
{
  const int n = passes.count;
  if (n == 0)
  {
    out[0] = 0;
    return 1;
  }
  const StreamPresetTable& presets = GetStreamPresetTable(table);
  int preset = -1;
  if (n <= presets.termsCount)
    for (int e = 0; e < kStreamPresetEntries && preset < 0; ++e)
    {
      const StreamPresetEntry& entry = presets.entries[e];
      bool same = entry.delta == passes.passes[0].delta;
      for (int k = 0; k < n && same; ++k)
        same = passes.passes[k].delta == entry.delta &&
               passes.passes[k].term == StreamPresetTerm(entry.terms[k], monoData, crossDecorr);
      if (same)
        preset = e;
    }
  int length = 0;
  if (preset >= 0)
  {
    out[length++] = uint8_t(n | (int(table) << 5));
    out[length++] = uint8_t(preset);
  }
  else
  {
    out[length++] = uint8_t(n | 0x80);
    out[length++] = uint8_t((passes.passes[0].delta & 7) | (TermCode(passes.passes[0].term) << 4));
    for (int k = 1; k < n; k += 2)
    {
      const int low = TermCode(passes.passes[k].term);
      const int high = k + 1 < n ? TermCode(passes.passes[k + 1].term) : 0;
      out[length++] = uint8_t(low | (high << 4));
    }
  }
  // Weights, each replaced by what the decoder restores.
  for (int k = 0; k < n; ++k)
  {
    StreamDecorrPass& pass = passes.passes[k];
    const int8_t a = Weight4Encode(pass.weightA);
    pass.weightA = Weight4Decode(a);
    if (monoData)
    {
      pass.weightB = 0;
      if (k & 1)
        out[length - 1] |= uint8_t(a & 0xF);
      else
        out[length++] = uint8_t((a & 0xF) << 4);
    }
    else
    {
      const int8_t b = Weight4Encode(pass.weightB);
      pass.weightB = Weight4Decode(b);
      out[length++] = uint8_t(((a & 0xF) << 4) | (b & 0xF));
    }
  }
  // The first pass's history, quantised; the others start from zero.
  int8_t layout[16][2];
  StreamDecorrPass& first = passes.passes[0];
  const int entries = HistoryLayout(first.term, !monoData, layout);
  for (int h = 0; h < entries; ++h)
  {
    int32_t& value = HistoryEntry(first, layout[h][0], layout[h][1]);
    const int8_t byte = CompactSignedEncode(value);
    value = CompactSignedDecode(byte);
    out[length++] = uint8_t(byte);
  }
  for (int c = 0; c < 2; ++c)
  {
    int32_t* samples = c ? first.samplesB : first.samplesA;
    for (int e = 0; e < 8; ++e)
    {
      bool stored = false;
      for (int h = 0; h < entries; ++h)
        stored |= layout[h][0] == c && layout[h][1] == e;
      if (!stored)
        samples[e] = 0;
    }
  }
  for (int k = 1; k < n; ++k)
  {
    std::memset(passes.passes[k].samplesA, 0, sizeof passes.passes[k].samplesA);
    std::memset(passes.passes[k].samplesB, 0, sizeof passes.passes[k].samplesB);
  }
  return length;
}

bool ReadStreamDecorrelation(StreamDecorrPasses& passes, bool monoData, bool crossDecorr, const uint8_t* data,
                             uint32_t length)
{
  std::memset(&passes, 0, sizeof passes);
  if (length < 1)
    return false;
  const int n = data[0] & 0x1F;
  if (n > kStreamMaxPasses)
    return false;
  if (n == 0)
    return length == 1;
  uint32_t at = 1;
  if (data[0] & 0x80)
  {
    const uint32_t codeBytes = 1 + uint32_t(n / 2);
    if (length < at + codeBytes)
      return false;
    const int32_t delta = data[at] & 7;
    for (int k = 0; k < n; ++k)
    {
      int code;
      if (k == 0)
        code = data[at] >> 4;
      else
        code = ((k - 1) & 1) ? data[at + 1 + uint32_t((k - 1) / 2)] >> 4 : data[at + 1 + uint32_t((k - 1) / 2)] & 0xF;
      const int32_t term = CodeTerm(code);
      if (term == -100 || (term < 0 && monoData))
        return false;
      passes.passes[k].term = term;
      passes.passes[k].delta = delta;
    }
    at += codeBytes;
  }
  else
  {
    if (length < 2)
      return false;
    const StreamPresetTable& presets = GetStreamPresetTable(EStreamPresetTable((data[0] >> 5) & 3));
    const int index = data[1];
    if (index >= kStreamPresetEntries || n > presets.termsCount)
      return false;
    const StreamPresetEntry& entry = presets.entries[index];
    for (int k = 0; k < n; ++k)
    {
      passes.passes[k].term = StreamPresetTerm(entry.terms[k], monoData, crossDecorr);
      passes.passes[k].delta = entry.delta;
    }
    at = 2;
  }
  const uint32_t weightBytes = monoData ? uint32_t((n + 1) / 2) : uint32_t(n);
  if (length < at + weightBytes)
    return false;
  for (int k = 0; k < n; ++k)
  {
    if (monoData)
    {
      const uint8_t byte = data[at + uint32_t(k / 2)];
      passes.passes[k].weightA = Weight4Decode(int8_t(int8_t((k & 1) ? byte << 4 : byte) >> 4));
    }
    else
    {
      const uint8_t byte = data[at + uint32_t(k)];
      passes.passes[k].weightA = Weight4Decode(int8_t(int8_t(byte) >> 4));
      passes.passes[k].weightB = Weight4Decode(int8_t(int8_t(byte << 4) >> 4));
    }
  }
  at += weightBytes;
  int8_t layout[16][2];
  for (int k = 0; k < n && at < length; ++k)
  {
    const int entries = HistoryLayout(passes.passes[k].term, !monoData, layout);
    if (length - at < uint32_t(entries))
      return false;
    for (int h = 0; h < entries; ++h)
      HistoryEntry(passes.passes[k], layout[h][0], layout[h][1]) = CompactSignedDecode(int8_t(data[at++]));
  }
  passes.count = n;
  return at == length;
}

} // namespace Korva::Audio::DSP

#include <Korva/Audio/IO/StreamCodec/StreamEncoder.h>

#include <cstring>

namespace Korva::Audio::DSP {

namespace {

constexpr uint32_t kWarmUpSamples = 2048;
constexpr uint64_t kGaveUp = ~uint64_t(0);

inline void ToMidSide(int32_t* buffer, uint32_t count)
{
  for (uint32_t i = 0; i < count; ++i)
  {
    const int32_t left = buffer[2 * i], right = buffer[2 * i + 1];
    const int32_t side = int32_t(uint32_t(left) - uint32_t(right));
    buffer[2 * i] = side;
    buffer[2 * i + 1] = int32_t(uint32_t(right) + uint32_t(side >> 1));
  }
}

// The log-sum of the residuals, or kGaveUp past the log limit.
uint64_t LogCost(const int32_t* buffer, uint32_t values, int32_t logLimit)
{
  uint64_t sum = 0;
  for (uint32_t i = 0; i < values; ++i)
  {
    const int32_t v = buffer[i];
    const int32_t log = Log2Unsigned(v < 0 ? uint32_t(0) - uint32_t(v) : uint32_t(v));
    if (log >= logLimit)
      return kGaveUp;
    sum += uint64_t(log);
  }
  return sum;
}

void RunPass(StreamDecorrPass& pass, int32_t* buffer, uint32_t count, bool stereo)
{
  if (stereo)
    DecorrelateStereo(pass, buffer, count);
  else
    DecorrelateMono(pass, buffer, count);
}

// A pass's starting weight and history: the pass run backwards over the
// block's start with a faster delta, then quantised as the block stores it.
void WarmUpPass(StreamDecorrPass& pass, const int32_t* buffer, uint32_t count, bool stereo, bool first,
                int32_t* scratch)
{
  const uint32_t n = count < kWarmUpSamples ? count : kWarmUpSamples;
  const int channels = stereo ? 2 : 1;
  for (uint32_t i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c)
      scratch[i * uint32_t(channels) + uint32_t(c)] = buffer[(n - 1 - i) * uint32_t(channels) + uint32_t(c)];
  StreamDecorrPass warm = pass;
  warm.delta = pass.delta <= 1 ? 3 : (pass.delta >= 7 ? 7 : pass.delta + 1);
  warm.weightA = warm.weightB = 0;
  std::memset(warm.samplesA, 0, sizeof warm.samplesA);
  std::memset(warm.samplesB, 0, sizeof warm.samplesB);
  RunPass(warm, scratch, n, stereo);
  RotateStreamHistory(warm, n, stereo);
  pass.weightA = Weight4Decode(Weight4Encode(warm.weightA));
  pass.weightB = stereo ? Weight4Decode(Weight4Encode(warm.weightB)) : 0;
  std::memset(pass.samplesA, 0, sizeof pass.samplesA);
  std::memset(pass.samplesB, 0, sizeof pass.samplesB);
  if (!first)
    return;
  for (int e = 0; e < 8; ++e)
  {
    pass.samplesA[e] = CompactSignedDecode(CompactSignedEncode(warm.samplesA[e]));
    if (stereo)
      pass.samplesB[e] = CompactSignedDecode(CompactSignedEncode(warm.samplesB[e]));
  }
}

struct STrial
{
  StreamDecorrPasses passes;  // starting states
  uint64_t cost;
  bool joint;
};

// One preset entry with its first `terms` terms on the block; residuals in
// `trial`.
void RunTrial(const StreamPresetEntry& entry, int terms, bool stereo, bool crossDecorr, bool joint,
              const int32_t* buffer, uint32_t count, int32_t logLimit, int32_t* trial, int32_t* scratch,
              STrial& result)
{
  const uint32_t values = count * (stereo ? 2 : 1);
  std::memcpy(trial, buffer, values * sizeof(int32_t));
  if (stereo && joint)
    ToMidSide(trial, count);
  result.passes.count = terms;
  result.joint = joint;
  for (int k = 0; k < terms; ++k)
  {
    StreamDecorrPass& pass = result.passes.passes[k];
    std::memset(&pass, 0, sizeof pass);
    pass.term = StreamPresetTerm(entry.terms[k], !stereo, crossDecorr);
    pass.delta = entry.delta;
    WarmUpPass(pass, trial, count, stereo, k == 0, scratch);
    StreamDecorrPass running = pass;
    RunPass(running, trial, count, stereo);
  }
  result.cost = LogCost(trial, values, logLimit);
  if (result.cost == kGaveUp || terms == 0)
    return;
  const bool longFirst = result.passes.passes[0].term > 8;
  result.cost += stereo ? uint64_t(6144) * uint64_t(terms) + (longFirst ? 16384 : 8192)
                        : uint64_t(4096) * uint64_t(terms) + (longFirst ? 8192 : 4096);
}

// What the decoder will see of a hybrid block, roughly: the block through a
// quick model (passes 18 and 17, delta 2) and the coder's estimate, so that
// the trials judge the terms on samples with the coding noise in them.
void MakeNoisyCopy(StreamCodecStream& stream, const int32_t* buffer, uint32_t count, bool stereo, int32_t* noisy)
{
  const uint32_t flags = stream.header.flags;
  const StreamWordsBlock words{flags, stream.bits};
  const int channels = stereo ? 2 : 1;
  StreamDecorrPasses model{};
  model.count = 2;
  model.passes[0].term = 18;
  model.passes[1].term = 17;
  model.passes[0].delta = model.passes[1].delta = 2;
  // The medians of the model's residuals.
  std::memcpy(noisy, buffer, size_t(count) * size_t(channels) * sizeof(int32_t));
  {
    StreamDecorrPasses copy = model;
    for (int k = 0; k < 2; ++k)
      if (stereo)
        DecorrelateStereo(copy.passes[k], noisy, count);
      else
        DecorrelateMono(copy.passes[k], noisy, count);
  }
  StreamEntropyState entropy;
  ScanStreamWords(entropy, words, noisy, count, 1);
  const bool shaping = (flags & HybridShape) != 0;
  int32_t feedback[2] = {stream.errorFeedback[0], stream.errorFeedback[1]};
  int32_t accumulator[2] = {stream.shapingAcc[0], stream.shapingAcc[1]};
  StreamPassTrace trace;
  for (uint32_t i = 0; i < count; ++i)
  {
    int32_t in[2] = {buffer[stereo ? 2 * i : i], stereo ? buffer[2 * i + 1] : 0};
    if (shaping)
      for (int c = 0; c < channels; ++c)
      {
        accumulator[c] += stream.shapingDelta[c];
        const int32_t weight = stream.shapingArray ? stream.shapingArray[i] : accumulator[c] >> 16;
        in[c] = int32_t(uint32_t(in[c]) - uint32_t(ApplyStreamWeight(weight, feedback[c])));
        feedback[c] = -in[c];
      }
    UpdateStreamErrorLimit(entropy, words);
    PredictStreamSample(model, i, in, stereo, trace);
    int32_t out[2];
    for (int c = 0; c < channels; ++c)
      out[c] = EstimateStreamWord(entropy, words, trace.input[2][c], c);
    SettleStreamSample(model, i, out, stereo, trace);
    for (int c = 0; c < channels; ++c)
    {
      if (shaping)
        feedback[c] = int32_t(uint32_t(feedback[c]) + uint32_t(out[c]));
      noisy[stereo ? 2 * i + uint32_t(c) : i] = out[c];
    }
  }
}

} // namespace

bool SearchStreamPasses(StreamCodecContext* context, StreamCodecStream& stream, const int32_t* buffer,
                        uint32_t count)
{
  uint32_t& flags = stream.header.flags;
  const bool stereo = !IsMonoData(flags);
  const uint32_t values = count * (stereo ? 2 : 1);
  const StreamWordsBlock words{flags, stream.bits};
  bool silent = true;
  for (uint32_t i = 0; i < values && silent; ++i)
    silent = buffer[i] == 0;
  if (silent)
  {
    stream.passes.count = 0;
    if (stereo && !(context->config.configFlags & ConfigJointOverride))
      flags &= ~uint32_t(JointStereo);
    InitStreamEntropy(stream.entropy, StreamWordsBlock{flags, stream.bits});
    return false;
  }
  const bool hybrid = (flags & HybridFlag) != 0;
  const int trials = stream.searchTrials ? stream.searchTrials : 1;
  if (stream.sampleIndex == 0 || trials >= 9 || (hybrid && trials > 1))
  {
    stream.lastEntry = 0;
    stream.entryMask = 0;
  }
  if (hybrid && trials > 1 && stream.noisy)
  {
    MakeNoisyCopy(stream, buffer, count, stereo, stream.noisy);
    buffer = stream.noisy;
  }
  const StreamPresetTable& table = GetStreamPresetTable(stream.presetTable);
  const bool crossDecorr = (flags & CrossDecorr) != 0;
  const bool jointOverride = (context->config.configFlags & ConfigJointOverride) != 0;
  int32_t logLimit = 256 * (StreamMagnitude(flags) + 4);
  logLimit = logLimit > 6912 ? 6912 : logLimit;

  STrial best{};
  best.cost = kGaveUp;
  int bestEntry = stream.lastEntry;
  STrial trial{};
  // The warm-up's reversed copy of the block's start; per thread, as
  // encoders of different streams may run on different threads.
  static thread_local int32_t warmUp[kWarmUpSamples * 2];
  auto tryEntry = [&](int index) {
    const StreamPresetEntry& entry = table.entries[index];
    const bool joint = stereo && (jointOverride ? true : entry.jointStereo != 0);
    for (int terms = table.termsCount;; terms /= 2)
    {
      RunTrial(entry, terms, stereo, crossDecorr, joint, buffer, count, logLimit, stream.trial, warmUp, trial);
      if (trial.cost != kGaveUp || terms == 0)
        break;
    }
    if (trial.cost < best.cost)
    {
      best = trial;
      bestEntry = index;
      std::memcpy(stream.best, stream.trial, values * sizeof(int32_t));
    }
  };

  tryEntry(stream.lastEntry);
  for (int counted = 1; counted < trials;)
  {
    int entry;
    if (stream.entryMask == 0)
    {
      if (stream.lastEntry == 0)
      {
        stream.entryMask = 1;
        continue;
      }
      entry = 0;
    }
    else
      entry = stream.entryMask | (stream.lastEntry & (stream.entryMask - 1));
    const bool same = entry == stream.lastEntry;
    if (!same)
    {
      tryEntry(entry);
      ++counted;
    }
    stream.entryMask = stream.entryMask >= 32 ? 0 : stream.entryMask * 2;
  }

  if (best.cost == kGaveUp)
  {
    // Nothing predicts this block: code it without passes.
    best.passes.count = 0;
    best.joint = false;
    std::memcpy(stream.best, buffer, values * sizeof(int32_t));
  }
  stream.lastEntry = bestEntry;
  stream.passes = best.passes;
  if (stereo)
    flags = best.joint ? (flags | JointStereo) : (flags & ~uint32_t(JointStereo));
  ScanStreamWords(stream.entropy, StreamWordsBlock{flags, words.bits}, stream.best, count, -1);
  return true;
}

} // namespace Korva::Audio::DSP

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

// The log-sum of the residuals, or kGaveUp past the log limit. Branch-free
// per residual (a residual's sign is a coin toss), the limit checked once on
// the largest log.
uint64_t LogCost(const int32_t* buffer, uint32_t values, int32_t logLimit)
{
  uint64_t sum = 0;
  int32_t largest = 0;
  for (uint32_t i = 0; i < values; ++i)
  {
    const uint32_t v = uint32_t(buffer[i]);
    const uint32_t sign = uint32_t(int32_t(v) >> 31);
    const int32_t log = Log2Unsigned((v ^ sign) - sign);
    largest = log > largest ? log : largest;
    sum += uint64_t(log);
  }
  return largest >= logLimit ? kGaveUp : sum;
}

// A pass's warm-up: the pass run backwards over the block's start with a
// faster delta, from cleared history.
struct SWarmUp
{
  StreamDecorrPass pass;
  uint32_t samples;
};

// The warm-up's pass (it runs over the block's first frames, WarmUpPass).
SWarmUp PrepareWarmUp(const StreamDecorrPass& pass, uint32_t count)
{
  const uint32_t n = count < kWarmUpSamples ? count : kWarmUpSamples;
  SWarmUp warm{pass, n};
  warm.pass.delta = pass.delta <= 1 ? 3 : (pass.delta >= 7 ? 7 : pass.delta + 1);
  warm.pass.weightA = warm.pass.weightB = 0;
  std::memset(warm.pass.samplesA, 0, sizeof warm.pass.samplesA);
  std::memset(warm.pass.samplesB, 0, sizeof warm.pass.samplesB);
  return warm;
}

// The pass's starting weight and history from its run warm-up, quantised as
// the block stores them.
void ApplyWarmUp(StreamDecorrPass& pass, SWarmUp& warm, bool stereo, bool first)
{
  RotateStreamHistory(warm.pass, warm.samples, stereo);
  pass.weightA = Weight4Decode(Weight4Encode(warm.pass.weightA));
  pass.weightB = stereo ? Weight4Decode(Weight4Encode(warm.pass.weightB)) : 0;
  std::memset(pass.samplesA, 0, sizeof pass.samplesA);
  std::memset(pass.samplesB, 0, sizeof pass.samplesB);
  if (!first)
    return;
  for (int e = 0; e < 8; ++e)
  {
    pass.samplesA[e] = CompactSignedDecode(CompactSignedEncode(warm.pass.samplesA[e]));
    if (stereo)
      pass.samplesB[e] = CompactSignedDecode(CompactSignedEncode(warm.pass.samplesB[e]));
  }
}

struct STrial
{
  StreamDecorrPasses passes;  // starting states
  uint64_t cost;
  bool joint;
  const int32_t* residuals;  // one of its job's two buffers
};

// What one trial works on: its preset entry and joint choice, its residual
// buffers (each pass reads one and writes the other).
struct STrialJob
{
  const StreamPresetEntry* entry;
  bool joint;
  int32_t* trial;
  int32_t* spare;
  STrial* result;
};

void StartTrial(const STrialJob& job, int terms, bool stereo, const int32_t* buffer, uint32_t count)
{
  std::memcpy(job.trial, buffer, size_t(count) * (stereo ? 2 : 1) * sizeof(int32_t));
  if (stereo && job.joint)
    ToMidSide(job.trial, count);
  job.result->passes.count = terms;
  job.result->joint = job.joint;
  job.result->residuals = job.trial;
}

// The buffer the next pass of the trial writes to.
int32_t* NextBuffer(const STrialJob& job)
{
  return job.result->residuals == job.trial ? job.spare : job.trial;
}

StreamDecorrPass& StartPass(const STrialJob& job, int k, bool stereo, bool crossDecorr)
{
  StreamDecorrPass& pass = job.result->passes.passes[k];
  std::memset(&pass, 0, sizeof pass);
  pass.term = StreamPresetTerm(job.entry->terms[k], !stereo, crossDecorr);
  pass.delta = job.entry->delta;
  return pass;
}

void FinishTrial(const STrialJob& job, int terms, bool stereo, uint32_t count, int32_t logLimit)
{
  STrial& result = *job.result;
  result.cost = LogCost(result.residuals, count * (stereo ? 2 : 1), logLimit);
  if (result.cost == kGaveUp || terms == 0)
    return;
  const bool longFirst = result.passes.passes[0].term > 8;
  result.cost += stereo ? uint64_t(6144) * uint64_t(terms) + (longFirst ? 16384 : 8192)
                        : uint64_t(4096) * uint64_t(terms) + (longFirst ? 8192 : 4096);
}

// One preset entry with its first `terms` terms on the block; residuals in
// the job's buffer.
void RunTrial(const STrialJob& job, int terms, bool stereo, bool crossDecorr, const int32_t* buffer, uint32_t count,
              int32_t logLimit)
{
  StartTrial(job, terms, stereo, buffer, count);
  for (int k = 0; k < terms; ++k)
  {
    StreamDecorrPass& pass = StartPass(job, k, stereo, crossDecorr);
    SWarmUp warm = PrepareWarmUp(pass, count);
    WarmUpPass(warm.pass, job.result->residuals, warm.samples, stereo);
    ApplyWarmUp(pass, warm, stereo, k == 0);
    StreamDecorrPass running = pass;
    int32_t* next = NextBuffer(job);
    DecorrelateInto(running, job.result->residuals, next, count, stereo);
    job.result->residuals = next;
  }
  FinishTrial(job, terms, stereo, count, logLimit);
}

// Two trials of the same term count, step for step as RunTrial runs each,
// their passes paired so that the two trials' work overlaps.
void RunTrialPair(const STrialJob& one, const STrialJob& other, int terms, bool stereo, bool crossDecorr,
                  const int32_t* buffer, uint32_t count, int32_t logLimit, EStreamKernel kernel)
{
  StartTrial(one, terms, stereo, buffer, count);
  StartTrial(other, terms, stereo, buffer, count);
  for (int k = 0; k < terms; ++k)
  {
    StreamDecorrPass& passOne = StartPass(one, k, stereo, crossDecorr);
    StreamDecorrPass& passOther = StartPass(other, k, stereo, crossDecorr);
    SWarmUp warmOne = PrepareWarmUp(passOne, count);
    SWarmUp warmOther = PrepareWarmUp(passOther, count);
    WarmUpPair(warmOne.pass, one.result->residuals, warmOther.pass, other.result->residuals, warmOne.samples, stereo,
               kernel);
    ApplyWarmUp(passOne, warmOne, stereo, k == 0);
    ApplyWarmUp(passOther, warmOther, stereo, k == 0);
    StreamDecorrPass runningOne = passOne;
    StreamDecorrPass runningOther = passOther;
    int32_t* nextOne = NextBuffer(one);
    int32_t* nextOther = NextBuffer(other);
    DecorrelatePairInto(runningOne, one.result->residuals, nextOne, runningOther, other.result->residuals, nextOther,
                        count, stereo, kernel);
    one.result->residuals = nextOne;
    other.result->residuals = nextOther;
  }
  FinishTrial(one, terms, stereo, count, logLimit);
  FinishTrial(other, terms, stereo, count, logLimit);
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

  // The entries to try, in order: the last chosen, then those the mask
  // gives (which depend on no trial's result).
  int entries[16];
  int entryCount = 0;
  entries[entryCount++] = stream.lastEntry;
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
    if (entry != stream.lastEntry)
    {
      entries[entryCount++] = entry;
      ++counted;
    }
    stream.entryMask = stream.entryMask >= 32 ? 0 : stream.entryMask * 2;
  }

  STrial best{};
  best.cost = kGaveUp;
  int bestEntry = stream.lastEntry;
  STrial results[2]{};
  int32_t* buffers[2] = {stream.trial, stream.trialPair};
  int32_t* spares[2] = {stream.trialSpare, stream.trialPairSpare};
  const auto jobFor = [&](int slot, int index) {
    const StreamPresetEntry& entry = table.entries[index];
    return STrialJob{&entry, stereo && (jointOverride ? true : entry.jointStereo != 0), buffers[slot], spares[slot],
                     &results[slot]};
  };
  // An entry that gave up is tried again with half its terms, down to none.
  const auto retry = [&](const STrialJob& job) {
    for (int terms = table.termsCount / 2; job.result->cost == kGaveUp && table.termsCount > 0; terms /= 2)
    {
      RunTrial(job, terms, stereo, crossDecorr, buffer, count, logLimit);
      if (terms == 0)
        break;
    }
  };
  const auto keepIfCheaper = [&](const STrialJob& job, int index) {
    if (job.result->cost < best.cost)
    {
      best = *job.result;
      bestEntry = index;
      std::memcpy(stream.best, job.result->residuals, values * sizeof(int32_t));
    }
  };
  for (int at = 0; at < entryCount; at += 2)
  {
    const STrialJob one = jobFor(0, entries[at]);
    if (at + 1 < entryCount)
    {
      const STrialJob other = jobFor(1, entries[at + 1]);
      RunTrialPair(one, other, table.termsCount, stereo, crossDecorr, buffer, count, logLimit, context->kernel);
      retry(one);
      keepIfCheaper(one, entries[at]);
      retry(other);
      keepIfCheaper(other, entries[at + 1]);
      continue;
    }
    RunTrial(one, table.termsCount, stereo, crossDecorr, buffer, count, logLimit);
    retry(one);
    keepIfCheaper(one, entries[at]);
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
  ScanStreamWords(stream.entropy, StreamWordsBlock{flags, words.bits}, stream.best, count, -1, context->kernel);
  return true;
}

} // namespace Korva::Audio::DSP

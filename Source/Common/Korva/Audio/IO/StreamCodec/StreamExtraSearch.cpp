#include <Korva/Audio/IO/StreamCodec/StreamEncoder.h>

#include <cmath>
#include <cstring>
#include <utility>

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

// What the passes cost in the block's metadata, in the log-sum's units.
uint64_t PassesCharge(int terms, int32_t firstTerm, bool stereo)
{
  if (terms == 0)
    return 0;
  const bool longFirst = firstTerm > 8;
  return stereo ? uint64_t(6144) * uint64_t(terms) + (longFirst ? 16384 : 8192)
                : uint64_t(4096) * uint64_t(terms) + (longFirst ? 8192 : 4096);
}

void FinishTrial(const STrialJob& job, int terms, bool stereo, uint32_t count, int32_t logLimit)
{
  STrial& result = *job.result;
  result.cost = LogCost(result.residuals, count * (stereo ? 2 : 1), logLimit);
  if (result.cost == kGaveUp || terms == 0)
    return;
  result.cost += PassesCharge(terms, result.passes.passes[0].term, stereo);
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
        const int32_t weight = stream.shapingArray && !stream.shapingByLine ? stream.shapingArray[i] : accumulator[c] >> 16;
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

// The deeper analysis of the extra levels: from the best trial, a
// recursion over single terms at each depth, re-orderings of the passes and
// other deltas, each list judged by the same cost as the trials. Every
// candidate's passes run as the block will run them, so the best list's
// residuals are the block's.
class CDeepSearch
{
public:
  CDeepSearch(const StreamCodecContext& context, StreamCodecStream& stream, const int32_t* input, uint32_t count,
              bool stereo, int32_t logLimit, const STrial& best, int maxTerms)
      : m_extraFlags(context.extraFlags),
        m_fast((context.config.configFlags & ConfigFastFlag) != 0),
        m_crossDecorr((stream.header.flags & CrossDecorr) != 0),
        m_stereo(stereo),
        m_count(count),
        m_values(count * (stereo ? 2 : 1)),
        m_logLimit(logLimit),
        m_maxTerms(maxTerms),
        m_best(best.passes),
        m_bestCost(best.cost),
        m_bestResiduals(stream.best),
        m_table(GetStreamPresetTable(stream.presetTable))
  {
    for (int k = 0; k <= maxTerms; ++k)
      m_level[k] = stream.depthBuffers + size_t(k) * m_values;
    std::memcpy(m_level[0], input, m_values * sizeof(int32_t));
    if (stereo && best.joint)
      ToMidSide(m_level[0], count);
    std::memset(m_candidate, 0, sizeof m_candidate);
  }

  void Run(double& deltaDecay)
  {
    const int branches = int((m_extraFlags & ExtraBranchesMask) >> kExtraBranchesLsb);
    if (branches)
      Recurse(0, int(std::floor(deltaDecay + 0.5)), CostOf(m_level[0], 0, kNoLimit));
    if (m_extraFlags & ExtraSortFirst)
      Sort();
    if (m_extraFlags & ExtraTryDeltas)
      TryDeltas();
    if ((m_extraFlags & ExtraAdjustDeltas) && m_best.count > 0)
      deltaDecay = (double(m_best.passes[0].delta) + 2.0 * deltaDecay) / 3.0;
    else
      deltaDecay = 2.0;
    if (m_extraFlags & ExtraSortLast)
      Sort();
  }

  const StreamDecorrPasses& Best() const { return m_best; }

private:
  static constexpr int32_t kNoLimit = INT32_MAX;

  // The trials' cost, and for a list no preset entry holds, the bytes its
  // terms then take in the block (the explicit form of sub-block 0x10): a
  // list that wins by less than them codes larger.
  uint64_t CostOf(const int32_t* residuals, int terms, int32_t logLimit) const
  {
    const uint64_t cost = LogCost(residuals, m_values, logLimit);
    if (cost == kGaveUp)
      return cost;
    const uint64_t explicitTerms = terms > 0 && !IsPresetList(terms) ? uint64_t(terms / 2) * 8 * 256 : 0;
    return cost + PassesCharge(terms, m_candidate[0].term, m_stereo) + explicitTerms;
  }

  bool IsPresetList(int terms) const
  {
    if (terms > m_table.termsCount)
      return false;
    for (int e = 0; e < kStreamPresetEntries; ++e)
    {
      const StreamPresetEntry& entry = m_table.entries[e];
      bool same = true;
      for (int k = 0; k < terms && same; ++k)
        same = m_candidate[k].delta == entry.delta &&
               m_candidate[k].term == StreamPresetTerm(entry.terms[k], !m_stereo, m_crossDecorr);
      if (same)
        return true;
    }
    return false;
  }

  // Pass `depth` of the candidate, from the output of the one before it.
  void RunLevel(int depth)
  {
    StreamDecorrPass& pass = m_candidate[depth];
    const int32_t term = pass.term, delta = pass.delta;
    std::memset(&pass, 0, sizeof pass);
    pass.term = term;
    pass.delta = delta;
    const int32_t* in = m_level[depth];
    int32_t* out = m_level[depth + 1];
    SWarmUp warm = PrepareWarmUp(pass, m_count);
    WarmUpPass(warm.pass, in, warm.samples, m_stereo);
    ApplyWarmUp(pass, warm, m_stereo, depth == 0);
    if (delta == 0)
      AverageWeights(pass, in, out);
    StreamDecorrPass running = pass;
    DecorrelateInto(running, in, out, m_count, m_stereo);
  }

  // A pass that never adapts takes the average of the weights a pass of
  // delta 1 goes through over the block.
  void AverageWeights(StreamDecorrPass& pass, const int32_t* in, int32_t* scratch) const
  {
    StreamDecorrPass running = pass;
    running.delta = 1;
    const uint32_t channels = m_stereo ? 2 : 1;
    int64_t sumA = 0, sumB = 0;
    for (uint32_t i = 0; i < m_count; ++i)
    {
      DecorrelateInto(running, in + i * channels, scratch + i * channels, 1, m_stereo);
      RotateStreamHistory(running, 1, m_stereo);
      sumA += running.weightA;
      sumB += running.weightB;
    }
    pass.weightA = Weight4Decode(Weight4Encode(int32_t(sumA / int64_t(m_count))));
    pass.weightB = m_stereo ? Weight4Decode(Weight4Encode(int32_t(sumB / int64_t(m_count)))) : 0;
  }

  // The candidate's first `terms` passes, when they beat the best list.
  bool KeepIfCheaper(int terms, uint64_t cost)
  {
    if (cost >= m_bestCost)
      return false;
    m_bestCost = cost;
    std::memset(&m_best, 0, sizeof m_best);
    m_best.count = terms;
    std::memcpy(m_best.passes, m_candidate, size_t(terms) * sizeof(StreamDecorrPass));
    std::memcpy(m_bestResiduals, m_level[terms], m_values * sizeof(int32_t));
    return true;
  }

  bool IsCandidateTerm(int32_t term, int depth, int branches) const
  {
    if (term < 0 && !(m_stereo && m_crossDecorr))
      return false;
    if (m_fast && term >= 5 && term <= 16)
      return false;
    return !(term == 17 && branches == 1 && depth + 1 == m_maxTerms);
  }

  void Recurse(int depth, int32_t delta, uint64_t inputCost)
  {
    static constexpr int32_t kTerms[] = {-3, -2, -1, 1, 2, 3, 4, 5, 6, 7, 8, 17, 18};
    constexpr int kTermCount = int(sizeof kTerms / sizeof kTerms[0]);
    int branches = int((m_extraFlags & ExtraBranchesMask) >> kExtraBranchesLsb) - depth;
    if (branches < 1 || depth + 1 == m_maxTerms)
      branches = 1;
    uint64_t termCost[kTermCount];
    bool tried[kTermCount] = {};
    for (int t = 0; t < kTermCount; ++t)
    {
      if (!IsCandidateTerm(kTerms[t], depth, branches))
        continue;
      m_candidate[depth].term = kTerms[t];
      m_candidate[depth].delta = delta;
      RunLevel(depth);
      termCost[t] = CostOf(m_level[depth + 1], depth + 1, m_logLimit);
      KeepIfCheaper(depth + 1, termCost[t]);
      tried[t] = true;
    }
    // Deeper into the terms that did best here, as many as the branches.
    while (depth + 1 < m_maxTerms && branches-- > 0)
    {
      int chosen = -1;
      uint64_t chosenCost = inputCost;
      for (int t = 0; t < kTermCount; ++t)
        if (tried[t] && termCost[t] < chosenCost)
        {
          chosen = t;
          chosenCost = termCost[t];
        }
      if (chosen < 0)
        break;
      tried[chosen] = false;
      m_candidate[depth].term = kTerms[chosen];
      m_candidate[depth].delta = delta;
      RunLevel(depth);
      Recurse(depth + 1, delta, chosenCost);
    }
  }

  // Swaps neighbouring passes of different terms while that lowers the
  // cost.
  void Sort()
  {
    for (bool improved = true; improved;)
    {
      improved = false;
      const int n = m_best.count;
      std::memcpy(m_candidate, m_best.passes, sizeof m_candidate);
      for (int at = 0; at + 1 < n; ++at)
      {
        if (m_best.passes[at].term == m_best.passes[at + 1].term)
        {
          RunLevel(at);
          continue;
        }
        std::swap(m_candidate[at], m_candidate[at + 1]);
        for (int k = at; k < n; ++k)
          RunLevel(k);
        if (KeepIfCheaper(n, CostOf(m_level[n], n, m_logLimit)))
          improved = true;
        else
        {
          m_candidate[at] = m_best.passes[at];
          m_candidate[at + 1] = m_best.passes[at + 1];
          RunLevel(at);
        }
      }
    }
  }

  // Smaller deltas while they help; when none did, larger ones up to 7.
  void TryDeltas()
  {
    if (m_best.count == 0)
      return;
    const int n = m_best.count;
    const int32_t delta = m_best.passes[0].delta;
    const auto tryDelta = [&](int32_t d) {
      for (int k = 0; k < n; ++k)
      {
        m_candidate[k].term = m_best.passes[k].term;
        m_candidate[k].delta = d;
        RunLevel(k);
      }
      return KeepIfCheaper(n, CostOf(m_level[n], n, m_logLimit));
    };
    bool lower = false;
    for (int32_t d = delta - 1; d >= 0 && tryDelta(d); --d)
      lower = true;
    if (!lower)
      for (int32_t d = delta + 1; d <= 7 && tryDelta(d); ++d)
      {
      }
  }

  const uint32_t m_extraFlags;
  const bool m_fast;
  const bool m_crossDecorr;
  const bool m_stereo;
  const uint32_t m_count;
  const uint32_t m_values;
  const int32_t m_logLimit;
  const int m_maxTerms;
  StreamDecorrPasses m_best;
  uint64_t m_bestCost;
  int32_t* m_bestResiduals;
  const StreamPresetTable& m_table;
  int32_t* m_level[kStreamMaxPasses + 1];
  StreamDecorrPass m_candidate[kStreamMaxPasses];
};

// The bytes a lossless block's residuals and passes take: the words as the
// coder will send them (from medians trained as the packing trains them)
// and sub-block 0x10.
size_t CodedBytes(const StreamCodecContext& context, StreamCodecStream& stream, uint32_t flags,
                  const StreamDecorrPasses& passes, const int32_t* residuals, uint32_t count)
{
  const StreamWordsBlock words{flags, stream.bits};
  StreamEntropyState entropy;
  ScanStreamWords(entropy, words, residuals, count, -1, context.kernel);
  StreamBitWriter bits;
  bits.Open(stream.bitstream, stream.bitstream + stream.bitstreamCapacity);
  SendStreamWordsLossless(entropy, words, bits, residuals, count);
  FlushStreamWords(entropy, bits);
  const size_t coded = bits.Close();
  if (bits.overflow)
    return ~size_t(0) / 2;
  StreamDecorrPasses copy = passes;
  uint8_t metadata[64];
  return coded + size_t(WriteStreamDecorrelation(copy, stream.presetTable, IsMonoData(flags),
                                                 (flags & CrossDecorr) != 0, metadata));
}

} // namespace

size_t StreamDepthBufferValues(uint32_t blockSamples, EStreamPresetTable table)
{
  return size_t(GetStreamPresetTable(table).termsCount + 1) * size_t(blockSamples) * 2;
}

bool StreamExtraFlagsForLevel(int xmode, int configFlags, uint32_t& extraFlags)
{
  static constexpr uint32_t kExtraFlags[4] = {0x5B, 0x7B, 0xBB, 0xFB};
  // The high modes start the table one level later.
  const int offset = (configFlags & (ConfigHighFlag | ConfigVeryHighFlag)) ? 0 : 1;
  if (xmode < 0 || xmode > 7 - offset)
    return false;
  const int index = xmode + offset;
  extraFlags = index >= 4 ? kExtraFlags[index - 4] : 0;
  return true;
}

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
  if (context->extraFlags)
  {
    // The trials' residuals stay aside: the deeper search writes its best
    // over them.
    std::memcpy(stream.trial, stream.best, values * sizeof(int32_t));
    CDeepSearch deep(*context, stream, buffer, count, stereo, logLimit, best,
                     best.passes.count > 0 ? best.passes.count : table.termsCount);
    deep.Run(stream.deltaDecay);
    // Its cost only estimates the coded size; a lossless block keeps what
    // it found only when the block then codes smaller.
    const uint32_t blockFlags = stereo ? (best.joint ? (flags | JointStereo) : (flags & ~uint32_t(JointStereo))) : flags;
    if (!hybrid && std::memcmp(&deep.Best(), &best.passes, sizeof best.passes) != 0 &&
        CodedBytes(*context, stream, blockFlags, deep.Best(), stream.best, count) >=
            CodedBytes(*context, stream, blockFlags, best.passes, stream.trial, count))
      std::memcpy(stream.best, stream.trial, values * sizeof(int32_t));
    else
      best.passes = deep.Best();
  }
  stream.lastEntry = bestEntry;
  stream.passes = best.passes;
  if (stereo)
    flags = best.joint ? (flags | JointStereo) : (flags & ~uint32_t(JointStereo));
  ScanStreamWords(stream.entropy, StreamWordsBlock{flags, words.bits}, stream.best, count, -1, context->kernel);
  return true;
}

} // namespace Korva::Audio::DSP

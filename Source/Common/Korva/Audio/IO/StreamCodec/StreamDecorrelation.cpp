#include <Korva/Audio/IO/StreamCodec/StreamDecorrelation.h>

#include <Korva/Audio/IO/StreamCodec/StreamCodecFormat.h>

#include <cstring>

namespace Korva::Audio::DSP {

namespace {

inline int32_t SecondOrder(int32_t term, int32_t s0, int32_t s1)
{
  return term == 17 ? int32_t(2 * int64_t(s0) - s1) : int32_t((3 * int64_t(s0) - s1) >> 1);
}

template <bool Encode>
inline void RunCross(StreamDecorrPass& pass, int32_t& left, int32_t& right)
{
  const int32_t delta = pass.delta;
  auto step = [delta](int32_t& weight, int32_t source, int32_t& value) {
    const int32_t predicted = ApplyStreamWeight(weight, source);
    const int32_t residual = Encode ? int32_t(uint32_t(value) - uint32_t(predicted)) : value;
    const int32_t sample = Encode ? value : int32_t(uint32_t(value) + uint32_t(predicted));
    UpdateStreamWeightClipped(weight, delta, source, residual);
    value = Encode ? residual : sample;
    return sample;
  };
  switch (pass.term)
  {
  case -1:
  {
    const int32_t l = step(pass.weightA, pass.samplesA[0], left);
    pass.samplesA[0] = step(pass.weightB, l, right);
    break;
  }
  case -2:
  {
    const int32_t r = step(pass.weightB, pass.samplesB[0], right);
    pass.samplesB[0] = step(pass.weightA, r, left);
    break;
  }
  default:
  {
    const int32_t l = step(pass.weightA, pass.samplesA[0], left);
    const int32_t r = step(pass.weightB, pass.samplesB[0], right);
    pass.samplesA[0] = r;
    pass.samplesB[0] = l;
    break;
  }
  }
}

// One channel's step with the prediction already taken.
template <bool Encode>
inline int32_t Step(int32_t delta, int32_t& weight, int32_t source, int32_t value, int32_t& sample)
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

// Second-order terms with the two history values in registers.
template <bool Encode, int32_t Term>
void RunStereoSecondOrder(StreamDecorrPass& pass, int32_t* buffer, uint32_t count)
{
  int32_t weightA = pass.weightA, weightB = pass.weightB, delta = pass.delta;
  int32_t a0 = pass.samplesA[0], a1 = pass.samplesA[1], b0 = pass.samplesB[0], b1 = pass.samplesB[1];
  for (uint32_t i = 0; i < count; ++i)
  {
    int32_t sampleA, sampleB;
    const int32_t sourceA = SecondOrder(Term, a0, a1), sourceB = SecondOrder(Term, b0, b1);
    buffer[2 * i] = Step<Encode>(delta, weightA, sourceA, buffer[2 * i], sampleA);
    buffer[2 * i + 1] = Step<Encode>(delta, weightB, sourceB, buffer[2 * i + 1], sampleB);
    a1 = a0;
    a0 = sampleA;
    b1 = b0;
    b0 = sampleB;
  }
  pass.samplesA[0] = a0, pass.samplesA[1] = a1, pass.samplesB[0] = b0, pass.samplesB[1] = b1;
  pass.weightA = weightA;
  pass.weightB = weightB;
}

template <bool Encode>
void RunStereoDelayed(StreamDecorrPass& pass, int32_t* buffer, uint32_t count)
{
  // Local histories: the compiler need not fear the buffer aliases them.
  int32_t weightA = pass.weightA, weightB = pass.weightB;
  const int32_t delta = pass.delta;
  const uint32_t term = uint32_t(pass.term);
  int32_t a[8], b[8];
  std::memcpy(a, pass.samplesA, sizeof a);
  std::memcpy(b, pass.samplesB, sizeof b);
  for (uint32_t i = 0; i < count; ++i)
  {
    const uint32_t m = i & 7, k = (i + term) & 7;
    buffer[2 * i] = Step<Encode>(delta, weightA, a[m], buffer[2 * i], a[k]);
    buffer[2 * i + 1] = Step<Encode>(delta, weightB, b[m], buffer[2 * i + 1], b[k]);
  }
  std::memcpy(pass.samplesA, a, sizeof a);
  std::memcpy(pass.samplesB, b, sizeof b);
  pass.weightA = weightA;
  pass.weightB = weightB;
}

template <bool Encode>
void RunMono(StreamDecorrPass& pass, int32_t* buffer, uint32_t count)
{
  int32_t weight = pass.weightA;
  const int32_t delta = pass.delta;
  if (pass.term > 8)
  {
    int32_t s0 = pass.samplesA[0], s1 = pass.samplesA[1];
    for (uint32_t i = 0; i < count; ++i)
    {
      int32_t sample;
      buffer[i] = Step<Encode>(delta, weight, SecondOrder(pass.term, s0, s1), buffer[i], sample);
      s1 = s0;
      s0 = sample;
    }
    pass.samplesA[0] = s0;
    pass.samplesA[1] = s1;
  }
  else
  {
    const uint32_t term = uint32_t(pass.term);
    int32_t a[8];
    std::memcpy(a, pass.samplesA, sizeof a);
    for (uint32_t i = 0; i < count; ++i)
      buffer[i] = Step<Encode>(delta, weight, a[i & 7], buffer[i], a[(i + term) & 7]);
    std::memcpy(pass.samplesA, a, sizeof a);
  }
  pass.weightA = weight;
}

template <bool Encode>
void RunStereo(StreamDecorrPass& pass, int32_t* buffer, uint32_t count)
{
  if (pass.term < 0)
  {
    for (uint32_t i = 0; i < count; ++i)
      RunCross<Encode>(pass, buffer[2 * i], buffer[2 * i + 1]);
    return;
  }
  if (pass.term == 17)
    return RunStereoSecondOrder<Encode, 17>(pass, buffer, count);
  if (pass.term == 18)
    return RunStereoSecondOrder<Encode, 18>(pass, buffer, count);
  RunStereoDelayed<Encode>(pass, buffer, count);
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

} // namespace

void DecorrelateMono(StreamDecorrPass& pass, int32_t* buffer, uint32_t count) { RunMono<true>(pass, buffer, count); }
void DecorrelateStereo(StreamDecorrPass& pass, int32_t* buffer, uint32_t count) { RunStereo<true>(pass, buffer, count); }
void RecorrelateMono(StreamDecorrPass& pass, int32_t* buffer, uint32_t count) { RunMono<false>(pass, buffer, count); }
void RecorrelateStereo(StreamDecorrPass& pass, int32_t* buffer, uint32_t count) { RunStereo<false>(pass, buffer, count); }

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

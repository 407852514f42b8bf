/*
 * Splits a long convolution between a head convolver, which handles every call directly, and a
 * list of stages that work on larger blocks. Init cuts the response into consecutive parts, one
 * for the head and one per stage. Process then runs the head, adds what each stage has ready and
 * gathers input for its next block. When a block fills, EndBlock either convolves it on the spot
 * or exchanges buffers with a deferred run. Init has to come first, since without stages only the
 * head is run.
 */
#include "Korva/Audio/DSP/Convolution/CNonUniformConvolver.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Korva::Audio::DSP {

using fftconvolver::Buffer;

// Between calls fill stays below plan.block. It is both the write position in input and the read
// position in playing, so the two advance together.
struct CNonUniformConvolver::CStage
{
  SConvolverStage plan;
  fftconvolver::FFTConvolver convolver;
  // The block filling now, and its result playing now.
  Buffer<float> input;
  Buffer<float> playing;
  // Deferred stages only: the block RunStage convolves, and its result.
  Buffer<float> runInput;
  Buffer<float> result;
  size_t fill = 0;
};

namespace {

// A block of 0 has no bit set and is refused too. Starts must grow strictly: a deferred block of
// 256 and an immediate one of 512 both start at 512, which would leave the first an empty part.
bool AreValid(const std::vector<SConvolverStage>& stages)
{
  for (size_t k = 0; k < stages.size(); ++k)
  {
    if (!std::has_single_bit(stages[k].block))
      return false;
    if (k > 0 && StageStart(stages[k]) <= StageStart(stages[k - 1]))
      return false;
  }
  return true;
}

} // namespace

CNonUniformConvolver::CNonUniformConvolver() = default;

CNonUniformConvolver::~CNonUniformConvolver() = default;

bool CNonUniformConvolver::Init(size_t headBlockSize, const std::vector<SConvolverStage>& stages, const float* ir,
                                size_t irLen, size_t irStride)
{
  // Comes before the checks, so a refused call leaves the convolver empty rather than with its old
  // response.
  Reset();
  if (headBlockSize == 0 || !AreValid(stages))
    return false;
  if (irLen == 0)
    return true;
  m_impulseLength = irLen;
  size_t used = 0;
  while (used < stages.size() && StageStart(stages[used]) < irLen)
    ++used;
  const size_t headEnd = used > 0 ? StageStart(stages[0]) : irLen;
  m_head.init(headBlockSize, ir, headEnd, irStride);
  for (size_t k = 0; k < used; ++k)
  {
    const size_t start = StageStart(stages[k]);
    // With starts 256 and 2048 and 3000 samples, the head takes 0 to 255, the first stage 256 to
    // 2047 and the last 2048 to 2999.
    const size_t end = k + 1 < used ? StageStart(stages[k + 1]) : irLen;
    auto stage = std::make_unique<CStage>();
    stage->plan = stages[k];
    const size_t block = stages[k].block;
    stage->convolver.init(block, ir + start * irStride, end - start, irStride);
    stage->input.resize(block);
    stage->playing.resize(block);
    if (stages[k].deferred)
    {
      stage->runInput.resize(block);
      stage->result.resize(block);
    }
    m_stages.push_back(std::move(stage));
  }
  if (!m_stages.empty())
    m_inputCopy.resize(m_head.getBlockSize());
  return true;
}

void CNonUniformConvolver::Process(const float* input, float* output, size_t len)
{
  // A call longer than the input copy runs in pieces that fit it: the audio
  // thread never grows a buffer.
  const size_t piece = m_inputCopy.size();
  // An empty copy means there are no stages; the loop below could not advance with a piece of 0.
  if (piece == 0)
  {
    m_head.process(input, output, len);
    return;
  }
  for (size_t done = 0; done < len; done += piece)
    ProcessPiece(input + done, output + done, std::min(piece, len - done));
}

void CNonUniformConvolver::ProcessPiece(const float* input, float* output, size_t len)
{
  std::memcpy(m_inputCopy.data(), input, len * sizeof(float));
  m_head.process(input, output, len);
  size_t processed = 0;
  while (processed < len)
  {
    // Up to the next end of a stage's block.
    size_t count = len - processed;
    // Every fill is below its block here, so count is at least 1 and no stage runs past its
    // block's end.
    for (const auto& stage : m_stages)
      count = std::min(count, stage->plan.block - stage->fill);
    for (const auto& stage : m_stages)
    {
      // Must precede EndBlock, which replaces the contents of playing.
      fftconvolver::Sum(output + processed, output + processed, stage->playing.data() + stage->fill, count);
      std::memcpy(stage->input.data() + stage->fill, m_inputCopy.data() + processed, count * sizeof(float));
      stage->fill += count;
    }
    for (size_t index = 0; index < m_stages.size(); ++index)
      if (m_stages[index]->fill == m_stages[index]->plan.block)
        EndBlock(index);
    processed += count;
  }
}

void CNonUniformConvolver::EndBlock(size_t index)
{
  CStage& stage = *m_stages[index];
  stage.fill = 0;
  const size_t block = stage.plan.block;
  if (!stage.plan.deferred)
  {
    stage.convolver.process(stage.input.data(), stage.playing.data(), block);
    return;
  }
  // The last run may still be reading runInput and writing result, so neither may be swapped
  // before it ends.
  WaitForStage(index);
  // With a block of 256, input 0 to 255 is started at sample 256 and swapped in at 512, the
  // stage's start. The first swap brings in the zeros from Init.
  Buffer<float>::Swap(stage.playing, stage.result);
  Buffer<float>::Swap(stage.input, stage.runInput);
  StartStage(index);
}

void CNonUniformConvolver::StartStage(size_t stage)
{
  RunStage(stage);
}

void CNonUniformConvolver::WaitForStage(size_t) {}

void CNonUniformConvolver::RunStage(size_t index)
{
  CStage& stage = *m_stages[index];
  stage.convolver.process(stage.runInput.data(), stage.result.data(), stage.plan.block);
}

void CNonUniformConvolver::WaitForStages()
{
  for (size_t index = 0; index < m_stages.size(); ++index)
    if (m_stages[index]->plan.deferred)
      WaitForStage(index);
}

SConvolverStage CNonUniformConvolver::GetStage(size_t index) const
{
  return index < m_stages.size() ? m_stages[index]->plan : SConvolverStage{};
}

void CNonUniformConvolver::Reset()
{
  // A run still in flight uses its stage's buffers, so it must end before the stages are
  // destroyed.
  WaitForStages();
  m_impulseLength = 0;
  m_head.reset();
  m_stages.clear();
  m_inputCopy.clear();
}

void CNonUniformConvolver::ClearState()
{
  WaitForStages();
  m_head.clearState();
  for (const auto& stage : m_stages)
  {
    stage->convolver.clearState();
    for (Buffer<float>* buffer : {&stage->input, &stage->playing, &stage->runInput, &stage->result})
      buffer->setZero();
    stage->fill = 0;
  }
}

void CNonUniformConvolver::CopyFrom(const CNonUniformConvolver& other)
{
  if (this == &other)
    return;
  Reset();
  m_impulseLength = other.m_impulseLength;
  m_head.copyFrom(other.m_head);
  for (const auto& source : other.m_stages)
  {
    auto stage = std::make_unique<CStage>();
    stage->plan = source->plan;
    stage->convolver.copyFrom(source->convolver);
    stage->input.copyFrom(source->input);
    stage->playing.copyFrom(source->playing);
    stage->runInput.copyFrom(source->runInput);
    stage->result.copyFrom(source->result);
    // Copied along with the buffers, so the copy carries on from the same point within each block.
    stage->fill = source->fill;
    m_stages.push_back(std::move(stage));
  }
  m_inputCopy.copyFrom(other.m_inputCopy);
}

} // namespace Korva::Audio::DSP

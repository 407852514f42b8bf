#pragma once

#include "Korva/Audio/DSP/Convolution/ConvolverBuffers.h"
#include "Korva/Audio/DSP/Convolution/ConvolverStages.h"
#include "Korva/Audio/DSP/Convolution/FFTConvolver.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Korva::Audio::DSP {

// Zero-latency convolution of long impulse responses in blocks that grow
// along the response. The head, a uniform convolver of block H, runs on
// every call over the response up to the first stage's start; each stage
// (SConvolverStage) is a uniform convolver over the response from its start
// to the next stage's, run once per block of its own:
// - an immediate stage runs in the call that completes its block, and its
//   result plays over the next block;
// - a deferred stage is started then (StartStage), collected when its next
//   block is complete (WaitForStage), and its result plays over the block
//   after that.
// Stage k's result for its input block b is the convolution with its part
// of the response for the samples of block b, and starting one block (two
// when deferred) into the response puts them where they play: the sum of the
// head and the stages equals the direct convolution.
//
// A derived class may run deferred stages on other threads: RunStage(k)
// touches only stage k's convolver, its copy of the block and its result,
// which the calls leave alone between StartStage(k) and WaitForStage(k).
class CNonUniformConvolver
{
public:
  CNonUniformConvolver();
  CNonUniformConvolver(const CNonUniformConvolver&) = delete;
  CNonUniformConvolver& operator=(const CNonUniformConvolver&) = delete;
  // A derived class that runs stages elsewhere collects them in its own
  // destructor: this one can no longer reach its WaitForStage.
  virtual ~CNonUniformConvolver();

  // Loads ir[0], ir[irStride], ... (irLen samples) for a head block of
  // headBlockSize raised to a power of two, and the stages, whose blocks
  // are powers of two and whose starts grow from one to the next. False for
  // a head block of 0 or stages that break these rules; an empty response
  // loads nothing (silence out). Stages that start at or past the
  // response's end are dropped.
  bool Init(size_t headBlockSize, const std::vector<SConvolverStage>& stages, const float* ir, size_t irLen,
            size_t irStride = 1);
  // input and output may be the same array.
  void Process(const float* input, float* output, size_t len);
  // These collect the deferred stages first. The other convolver of
  // CopyFrom must have none in flight: a run changes the state copied.
  void Reset();
  void ClearState();
  void CopyFrom(const CNonUniformConvolver& other);

  // The response length given to Init (0 when empty), for tail reporting.
  size_t GetImpulseLength() const { return m_impulseLength; }
  size_t GetHeadBlockSize() const { return m_head.getBlockSize(); }
  // The stages in use.
  size_t GetStageCount() const { return m_stages.size(); }
  SConvolverStage GetStage(size_t index) const;

protected:
  // Must cause RunStage(stage) to run, now or on another thread; the base
  // runs it at once.
  virtual void StartStage(size_t stage);
  // Returns once the stage's run started last has finished, at once when
  // none was started; the base returns at once.
  virtual void WaitForStage(size_t stage);
  // Convolves the deferred stage's last complete block into its result.
  void RunStage(size_t stage);
  void WaitForStages();

private:
  struct CStage;

  // Process for at most the input copy's size.
  void ProcessPiece(const float* input, float* output, size_t len);
  // The stage's block of input is complete.
  void EndBlock(size_t index);

  size_t m_impulseLength = 0;
  fftconvolver::FFTConvolver m_head;
  std::vector<std::unique_ptr<CStage>> m_stages;
  // The stages read a copy of each call's input, so output may be the input.
  fftconvolver::Buffer<float> m_inputCopy;
};

} // namespace Korva::Audio::DSP

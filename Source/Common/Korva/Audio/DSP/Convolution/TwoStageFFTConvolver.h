#pragma once

#include "Korva/Audio/DSP/Convolution/FFTConvolver.h"

namespace fftconvolver {

// Zero-latency convolution of long impulse responses in two block sizes: a
// head of T samples at the small block size H on every call, the next T
// samples through a first tail convolver at block H whose output for one
// tail block is added during the next, and the rest at block T, computed from
// the block before the previous one and added during the current one. The
// last stage may run on another thread through the two virtual hooks.
//
// Samples 0 .. T-1 act through the head, T .. 2T-1 through the first tail
// stage, 2T on through the second: the sum equals the direct convolution.
class TwoStageFFTConvolver
{
public:
  TwoStageFFTConvolver() = default;
  TwoStageFFTConvolver(const TwoStageFFTConvolver&) = delete;
  TwoStageFFTConvolver& operator=(const TwoStageFFTConvolver&) = delete;
  virtual ~TwoStageFFTConvolver() { reset(); }

  // False when either block size is 0; an empty response loads nothing.
  bool init(size_t headBlockSize, size_t tailBlockSize, const float* ir, size_t irLen, size_t irStride = 1);
  // input and output may be the same array.
  void process(const float* input, float* output, size_t len);
  // No background run may be in flight during these three.
  void reset();
  void clearState();
  void copyFrom(const TwoStageFFTConvolver& other);

  // The response length given to init (0 when empty), for tail reporting.
  size_t getImpulseLength() const { return m_impulseLength; }
  size_t getHeadBlockSize() const { return m_headBlockSize; }
  size_t getTailBlockSize() const { return m_tailBlockSize; }

protected:
  // Must cause doBackgroundProcessing to run, now or on another thread; the
  // base runs it at once.
  virtual void startBackgroundProcessing();
  // Returns once the run started last has finished; the base returns at once.
  virtual void waitForBackgroundProcessing();
  // Convolves the T samples of the background input into the tail output.
  void doBackgroundProcessing();

private:
  // process for at most the input copy's size (any length without a tail).
  void processPiece(const float* input, float* output, size_t len);

  size_t m_impulseLength = 0;
  size_t m_headBlockSize = 0;
  size_t m_tailBlockSize = 0;
  FFTConvolver m_headConvolver;
  FFTConvolver m_tailConvolver0;
  Buffer<float> m_tailOutput0;
  Buffer<float> m_tailPrecalculated0;
  FFTConvolver m_tailConvolver;
  Buffer<float> m_inputCopy;
  Buffer<float> m_tailOutput;
  Buffer<float> m_tailPrecalculated;
  Buffer<float> m_tailInput;
  size_t m_tailInputFill = 0;
  size_t m_precalculatedPos = 0;
  Buffer<float> m_backgroundProcessingInput;
};

} // namespace fftconvolver

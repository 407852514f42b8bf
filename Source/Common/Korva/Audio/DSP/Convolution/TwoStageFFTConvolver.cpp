/*
 * Convolves with a long impulse response by splitting it over three FFT convolvers and summing
 * their outputs. The head writes straight into the output, while the same input is gathered into a
 * tail block and results computed earlier are added on top. Full blocks feed the later stages, and
 * swapping their buffers at the end of a tail block gives each stage its delay. init must load a
 * response first, and a stage counts as present when its buffers have a size.
 */
#include "Korva/Audio/DSP/Convolution/TwoStageFFTConvolver.h"

#include <algorithm>
#include <cstring>

namespace fftconvolver {

// Cuts the response at t and 2t: with h = 64, t = 256 and irLen = 1000 the head takes 256 samples,
// the first tail stage 256 and the second 488. Up to t samples, the tail buffers stay empty.
bool TwoStageFFTConvolver::init(size_t headBlockSize, size_t tailBlockSize, const float* ir, size_t irLen,
                                size_t irStride)
{
  // Buffers left from a longer response would keep their stage switched on, as processPiece tests
  // only their sizes.
  reset();
  if (headBlockSize == 0 || tailBlockSize == 0)
    return false;
  if (irLen == 0)
    return true;

  m_impulseLength = irLen;
  const size_t smaller = std::min(headBlockSize, tailBlockSize);
  m_headBlockSize = NextPowerOf2(smaller);
  m_tailBlockSize = NextPowerOf2(std::max(headBlockSize, tailBlockSize));
  const size_t h = m_headBlockSize;
  const size_t t = m_tailBlockSize;

  m_headConvolver.init(h, ir, std::min(irLen, t), irStride);
  if (irLen > t)
  {
    m_tailConvolver0.init(h, ir + t * irStride, std::min(irLen - t, t), irStride);
    m_tailOutput0.resize(t);
    m_tailPrecalculated0.resize(t);
  }
  if (irLen > 2 * t)
  {
    m_tailConvolver.init(t, ir + 2 * t * irStride, irLen - 2 * t, irStride);
    m_tailOutput.resize(t);
    m_tailPrecalculated.resize(t);
    m_backgroundProcessingInput.resize(t);
  }
  if (irLen > t)
  {
    m_tailInput.resize(t);
    m_inputCopy.resize(smaller);
  }
  m_tailInputFill = 0;
  m_precalculatedPos = 0;
  return true;
}

void TwoStageFFTConvolver::process(const float* input, float* output, size_t len)
{
  // A call longer than the input copy init sized runs in pieces that fit it:
  // the audio thread never grows a buffer.
  const size_t piece = m_inputCopy.size();
  if (piece == 0)
  {
    processPiece(input, output, len);
    return;
  }
  for (size_t done = 0; done < len; done += piece)
    processPiece(input + done, output + done, std::min(piece, len - done));
}

void TwoStageFFTConvolver::processPiece(const float* input, float* output, size_t len)
{
  const bool hasFirstTail = m_tailOutput0.size() > 0;
  const bool hasSecondTail = m_tailPrecalculated.size() > 0;
  const bool hasTail = m_tailInput.size() > 0;

  // The tail reads a copy, so output may be the input.
  if (hasTail && len > 0)
    std::memcpy(m_inputCopy.data(), input, len * sizeof(float));

  m_headConvolver.process(input, output, len);
  if (!hasTail || len == 0)
    return;

  const size_t h = m_headBlockSize;
  const size_t t = m_tailBlockSize;
  size_t processed = 0;
  // Steps end at multiples of h in the tail block: with h = 64, a fill of 50 and 40 samples to go,
  // 14 are handled first, then 26. m_precalculatedPos advances with m_tailInputFill, so the sums
  // line up with the input being stored.
  while (processed < len)
  {
    const size_t remaining = len - processed;
    const size_t processing = std::min(remaining, h - (m_tailInputFill % h));

    if (hasFirstTail)
      Sum(output + processed, output + processed, m_tailPrecalculated0.data() + m_precalculatedPos, processing);
    if (hasSecondTail)
      Sum(output + processed, output + processed, m_tailPrecalculated.data() + m_precalculatedPos, processing);
    m_precalculatedPos += processing;

    std::memcpy(m_tailInput.data() + m_tailInputFill, m_inputCopy.data() + processed, processing * sizeof(float));
    m_tailInputFill += processing;

    if (hasFirstTail && m_tailInputFill % h == 0)
    {
      // The head has just transformed the same block when it ended with this
      // piece: the first tail stage reuses that spectrum.
      const size_t blockOffset = m_tailInputFill - h;
      const SplitComplex* spectrum = processed + processing == len ? m_headConvolver.getLastBlockSpectrum() : nullptr;
      // A block that ended earlier in the piece has no matching spectrum, as the head has already
      // run through the whole piece; it is transformed again from m_tailInput.
      if (spectrum == nullptr || !m_tailConvolver0.processBlockSpectrum(*spectrum, m_tailOutput0.data() + blockOffset))
        m_tailConvolver0.process(m_tailInput.data() + blockOffset, m_tailOutput0.data() + blockOffset, h);
      // Each result sits at its block's own offset, so after this swap it plays t samples behind
      // its input.
      if (m_tailInputFill == t)
        Buffer<float>::Swap(m_tailPrecalculated0, m_tailOutput0);
    }

    if (hasSecondTail && m_tailInputFill == t)
    {
      // The job writes m_tailOutput, so the wait comes before the swap. It reads a copy because
      // m_tailInput refills while it may still run. Its result plays from the next swap, 2t behind
      // the input.
      waitForBackgroundProcessing();
      Buffer<float>::Swap(m_tailPrecalculated, m_tailOutput);
      m_backgroundProcessingInput.copyFrom(m_tailInput);
      startBackgroundProcessing();
    }

    if (m_tailInputFill == t)
    {
      m_tailInputFill = 0;
      m_precalculatedPos = 0;
    }
    processed += processing;
  }
}

void TwoStageFFTConvolver::startBackgroundProcessing()
{
  doBackgroundProcessing();
}

void TwoStageFFTConvolver::waitForBackgroundProcessing() {}

// Touches only the tail convolver, the background input and m_tailOutput, which processPiece
// leaves alone between start and wait.
void TwoStageFFTConvolver::doBackgroundProcessing()
{
  m_tailConvolver.process(m_backgroundProcessingInput.data(), m_tailOutput.data(), m_tailBlockSize);
}

void TwoStageFFTConvolver::reset()
{
  m_impulseLength = 0;
  m_headBlockSize = 0;
  m_tailBlockSize = 0;
  m_headConvolver.reset();
  m_tailConvolver0.reset();
  m_tailConvolver.reset();
  m_tailOutput0.clear();
  m_tailPrecalculated0.clear();
  m_inputCopy.clear();
  m_tailOutput.clear();
  m_tailPrecalculated.clear();
  m_tailInput.clear();
  m_tailInputFill = 0;
  m_precalculatedPos = 0;
  m_backgroundProcessingInput.clear();
}

// Silences the history but keeps the buffer sizes, so the same stages stay present and process can
// go on without init.
void TwoStageFFTConvolver::clearState()
{
  m_headConvolver.clearState();
  m_tailConvolver0.clearState();
  m_tailConvolver.clearState();
  m_tailOutput0.setZero();
  m_tailPrecalculated0.setZero();
  m_tailOutput.setZero();
  m_tailPrecalculated.setZero();
  m_tailInput.setZero();
  m_backgroundProcessingInput.setZero();
  m_tailInputFill = 0;
  m_precalculatedPos = 0;
}

void TwoStageFFTConvolver::copyFrom(const TwoStageFFTConvolver& other)
{
  if (this == &other)
    return;
  m_impulseLength = other.m_impulseLength;
  m_headBlockSize = other.m_headBlockSize;
  m_tailBlockSize = other.m_tailBlockSize;
  m_headConvolver.copyFrom(other.m_headConvolver);
  m_tailConvolver0.copyFrom(other.m_tailConvolver0);
  m_tailConvolver.copyFrom(other.m_tailConvolver);
  m_tailOutput0.copyFrom(other.m_tailOutput0);
  m_tailPrecalculated0.copyFrom(other.m_tailPrecalculated0);
  m_tailOutput.copyFrom(other.m_tailOutput);
  m_tailPrecalculated.copyFrom(other.m_tailPrecalculated);
  m_tailInput.copyFrom(other.m_tailInput);
  m_backgroundProcessingInput.copyFrom(other.m_backgroundProcessingInput);
  m_tailInputFill = other.m_tailInputFill;
  m_precalculatedPos = other.m_precalculatedPos;
  // Only the size matters, as each piece overwrites the contents before reading them. It must be
  // nonzero exactly when there is a tail, because process picks its path by it.
  if (m_tailInput.size() > 0)
    m_inputCopy.resize(m_headBlockSize);
  else
    m_inputCopy.clear();
}

} // namespace fftconvolver

/*
 * Convolves a stream with a fixed response through spectra, in calls of whatever length. init cuts
 * and transforms the response and sizes the buffers; process gathers input into a block, keeps its
 * spectrum in a ring, sums the ring's products with the response spectra and adds the tail of the
 * block before. Ring position, overlap and input fill carry over between calls and must advance
 * together. processBlockSpectrum advances the ring and overlap from a ready spectrum.
 */
#include "Korva/Audio/DSP/Convolution/FFTConvolver.h"

#include <algorithm>
#include <cstring>

namespace fftconvolver {

size_t NextPowerOf2(size_t value)
{
  size_t power = 1;
  while (power < value)
    power *= 2;
  return power;
}

// A remainder takes a segment of its own: 1000 samples in blocks of 256 give 3 + 1 = 4. blockSize
// must not be 0.
size_t SegmentCount(size_t irLen, size_t blockSize)
{
  return irLen / blockSize + (irLen % blockSize != 0 ? 1 : 0);
}

// The previous response is dropped first, even when this returns false. A blockSize of 200 becomes
// 256, with transforms of 512.
bool FFTConvolver::init(size_t blockSize, const float* ir, size_t irLen, size_t irStride)
{
  reset();
  if (blockSize == 0)
    return false;
  if (irLen == 0)
    return true;

  m_blockSize = NextPowerOf2(blockSize);
  m_segSize = 2 * m_blockSize;
  m_segCount = SegmentCount(irLen, m_blockSize);
  m_fftComplexSize = audiofft::AudioFFT::ComplexSize(m_segSize);

  m_fft.init(m_segSize);
  m_fftBuffer.resize(m_segSize);
  for (size_t i = 0; i < m_segCount; ++i)
    m_segments.push_back(std::make_unique<SplitComplex>(m_fftComplexSize));

  for (size_t i = 0; i < m_segCount; ++i)
  {
    const size_t first = i * m_blockSize;
    const size_t count = std::min(irLen - first, m_blockSize);
    // Clears the segment before, so that the upper half and the rest of a short last segment are
    // zero padding.
    m_fftBuffer.setZero();
    for (size_t j = 0; j < count; ++j)
      m_fftBuffer[j] = ir[(first + j) * irStride];
    auto segment = std::make_unique<SplitComplex>(m_fftComplexSize);
    m_fft.fft(m_fftBuffer.data(), segment->re(), segment->im());
    m_segmentsIR.push_back(std::move(segment));
  }

  m_preMultiplied.resize(m_fftComplexSize);
  m_conv.resize(m_fftComplexSize);
  m_overlap.resize(m_blockSize);
  m_inputBuffer.resize(m_blockSize);
  m_inputBufferFill = 0;
  m_current = 0;
  // Sized here for the S - 1 older pairs and the newest, since ListPairs writes by index.
  m_pairsIR.assign(m_segCount, nullptr);
  m_pairsAudio.assign(m_segCount, nullptr);
  return true;
}

void FFTConvolver::process(const float* input, float* output, size_t len)
{
  if (m_segCount == 0)
  {
    if (len > 0)
      std::memset(output, 0, len * sizeof(float));
    return;
  }

  size_t processed = 0;
  while (processed < len)
  {
    const bool inputBufferWasEmpty = m_inputBufferFill == 0;
    // A piece never crosses a block boundary: with B = 256 and 200 samples held, a call of 100
    // runs as 56, then 44.
    const size_t processing = std::min(len - processed, m_blockSize - m_inputBufferFill);
    const size_t inputBufferPos = m_inputBufferFill;
    std::memcpy(m_inputBuffer.data() + inputBufferPos, input + processed, processing * sizeof(float));

    // Forward transform of the block filled so far, zero-padded to 2B.
    std::memcpy(m_fftBuffer.data(), m_inputBuffer.data(), m_blockSize * sizeof(float));
    std::memset(m_fftBuffer.data() + m_blockSize, 0, m_blockSize * sizeof(float));
    // A block that arrives in pieces is transformed again for each piece, over the same ring slot,
    // as m_current moves only when the block is full.
    m_fft.fft(m_fftBuffer.data(), m_segments[m_current]->re(), m_segments[m_current]->im());

    // The older blocks do not change within a block: their products are
    // summed once, when the block starts, unless it ends in the same call.
    if (inputBufferWasEmpty && processing == m_blockSize)
      MultiplyAllBlocks();
    else
    {
      if (inputBufferWasEmpty)
        PreMultiplyOlderBlocks();
      // Works on a copy, because later pieces of this block need the older blocks' sum without the
      // newest product.
      m_conv.copyFrom(m_preMultiplied);
      ComplexMultiplyAccumulate(m_conv, *m_segments[m_current], *m_segmentsIR[0]);
    }

    m_fft.ifft(m_fftBuffer.data(), m_conv.re(), m_conv.im());
    // Only the new positions are written; earlier calls have already returned those before
    // inputBufferPos.
    Sum(output + processed, m_fftBuffer.data() + inputBufferPos, m_overlap.data() + inputBufferPos, processing);

    m_inputBufferFill += processing;
    if (m_inputBufferFill == m_blockSize)
    {
      // The whole block is copied for each transform, so samples left here would count as input of
      // the next block.
      m_inputBuffer.setZero();
      m_inputBufferFill = 0;
      // Saved only for a full block: the tail of a partial one still lacks its later samples.
      std::memcpy(m_overlap.data(), m_fftBuffer.data() + m_blockSize, m_blockSize * sizeof(float));
      // The ring runs backwards, so the next slot is the one holding the oldest spectrum.
      m_current = m_current > 0 ? m_current - 1 : m_segCount - 1;
    }
    processed += processing;
  }
}

// Segment i meets the block i blocks old, found i slots after m_current. With 4 segments and
// m_current = 2, segments 1, 2 and 3 take slots 3, 0 and 1.
size_t FFTConvolver::ListPairs(bool withNewest)
{
  size_t count = 0;
  size_t indexAudio = m_current;
  for (size_t i = 1; i < m_segCount; ++i)
  {
    indexAudio = indexAudio + 1 < m_segCount ? indexAudio + 1 : 0;
    m_pairsIR[count] = m_segmentsIR[i].get();
    m_pairsAudio[count] = m_segments[indexAudio].get();
    ++count;
  }
  if (withNewest)
  {
    m_pairsIR[count] = m_segmentsIR[0].get();
    m_pairsAudio[count] = m_segments[m_current].get();
    ++count;
  }
  return count;
}

void FFTConvolver::PreMultiplyOlderBlocks()
{
  const size_t count = ListPairs(false);
  ComplexMultiplyAccumulate(m_preMultiplied, m_pairsIR.data(), m_pairsAudio.data(), count, false);
}

void FFTConvolver::MultiplyAllBlocks()
{
  const size_t count = ListPairs(true);
  ComplexMultiplyAccumulate(m_conv, m_pairsIR.data(), m_pairsAudio.data(), count, false);
}

const SplitComplex* FFTConvolver::getLastBlockSpectrum() const
{
  if (m_segCount == 0 || m_inputBufferFill != 0)
    return nullptr;
  // m_current has already stepped back past the finished block, hence the + 1. The pointer is into
  // the ring, so later input overwrites what it shows and reset ends its life.
  return m_segments[(m_current + 1) % m_segCount].get();
}

// The steps of process for a block that fills the input buffer at once: the
// input buffer stays zero, so only its spectrum is needed.
bool FFTConvolver::processBlockSpectrum(const SplitComplex& spectrum, float* output)
{
  if (m_segCount == 0 || m_inputBufferFill != 0 || spectrum.size() != m_fftComplexSize)
    return false;
  // Kept in the ring because the following blocks multiply it with the later segments.
  m_segments[m_current]->copyFrom(spectrum);
  MultiplyAllBlocks();
  m_fft.ifft(m_fftBuffer.data(), m_conv.re(), m_conv.im());
  Sum(output, m_fftBuffer.data(), m_overlap.data(), m_blockSize);
  std::memcpy(m_overlap.data(), m_fftBuffer.data() + m_blockSize, m_blockSize * sizeof(float));
  m_current = m_current > 0 ? m_current - 1 : m_segCount - 1;
  return true;
}

void FFTConvolver::reset()
{
  m_segments.clear();
  m_segmentsIR.clear();
  m_blockSize = 0;
  m_segSize = 0;
  m_segCount = 0;
  m_fftComplexSize = 0;
  m_fftBuffer.clear();
  m_fft.init(0);
  m_preMultiplied.clear();
  m_conv.clear();
  m_overlap.clear();
  m_current = 0;
  m_inputBuffer.clear();
  m_inputBufferFill = 0;
  m_pairsIR.clear();
  m_pairsAudio.clear();
}

void FFTConvolver::clearState()
{
  m_fftBuffer.setZero();
  for (auto& segment : m_segments)
    segment->setZero();
  m_preMultiplied.setZero();
  m_conv.setZero();
  m_overlap.setZero();
  m_inputBuffer.setZero();
  m_current = 0;
  m_inputBufferFill = 0;
}

void FFTConvolver::copyFrom(const FFTConvolver& other)
{
  // The reset below would erase the source.
  if (this == &other)
    return;
  reset();
  for (size_t i = 0; i < other.m_segCount; ++i)
  {
    auto input = std::make_unique<SplitComplex>();
    input->copyFrom(*other.m_segments[i]);
    m_segments.push_back(std::move(input));
    auto impulse = std::make_unique<SplitComplex>();
    impulse->copyFrom(*other.m_segmentsIR[i]);
    m_segmentsIR.push_back(std::move(impulse));
  }
  m_blockSize = other.m_blockSize;
  m_segSize = other.m_segSize;
  m_segCount = other.m_segCount;
  m_fftComplexSize = other.m_fftComplexSize;
  m_fftBuffer.copyFrom(other.m_fftBuffer);
  m_fft.init(m_segSize);
  m_preMultiplied.copyFrom(other.m_preMultiplied);
  m_conv.copyFrom(other.m_conv);
  m_overlap.copyFrom(other.m_overlap);
  m_current = other.m_current;
  m_inputBuffer.copyFrom(other.m_inputBuffer);
  m_inputBufferFill = other.m_inputBufferFill;
  // Pointers from other would lead to its spectra; ListPairs fills these with this object's own
  // before each use.
  m_pairsIR.assign(m_segCount, nullptr);
  m_pairsAudio.assign(m_segCount, nullptr);
}

} // namespace fftconvolver

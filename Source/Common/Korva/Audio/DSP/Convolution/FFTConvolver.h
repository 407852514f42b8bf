#pragma once

#include "Korva/Audio/DSP/Convolution/AudioFFT.h"
#include "Korva/Audio/DSP/Convolution/ConvolverBuffers.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace fftconvolver {

// Uniformly partitioned overlap-add convolution at zero latency: the impulse
// response is cut into segments of B samples whose spectra (of size 2B) are
// multiplied with the spectra of the last S input blocks. Every call returns
// output for every input sample it was given; each call costs one forward
// and one inverse transform, and the products of the older segments are
// summed once per block.
class FFTConvolver
{
public:
  FFTConvolver() = default;
  FFTConvolver(const FFTConvolver&) = delete;
  FFTConvolver& operator=(const FFTConvolver&) = delete;
  virtual ~FFTConvolver() { reset(); }

  // Loads ir[0], ir[irStride], ... (irLen samples) for blocks of blockSize
  // raised to a power of two. False only for a block size of 0; an empty
  // response loads nothing (silence out).
  bool init(size_t blockSize, const float* ir, size_t irLen, size_t irStride = 1);
  // input and output may be the same array.
  void process(const float* input, float* output, size_t len);
  void reset();
  // Back to the just-loaded state: the response stays, the history goes.
  void clearState();
  void copyFrom(const FFTConvolver& other);

  // The spectrum of the newest complete input block, while no later block
  // has begun (null otherwise).
  const SplitComplex* getLastBlockSpectrum() const;
  // The same as process for one whole block starting at a block boundary,
  // given that block's spectrum (from a convolver of the same block size and
  // the same input) in place of its samples. False, with nothing done, when
  // no block boundary or no matching size allows it.
  bool processBlockSpectrum(const SplitComplex& spectrum, float* output);

  size_t getBlockSize() const { return m_blockSize; }
  size_t getSegmentCount() const { return m_segCount; }

private:
  // The products of the older blocks' spectra, once per block.
  void PreMultiplyOlderBlocks();
  // The convolution spectrum of a block that is complete at once: the older
  // blocks' products and the newest's in one pass, in the same order.
  void MultiplyAllBlocks();
  // Lists the pairs of spectra of the older blocks (and of the newest, last,
  // when withNewest) for the multiply-accumulate; returns their count.
  size_t ListPairs(bool withNewest);

  size_t m_blockSize = 0;
  size_t m_segSize = 0;
  size_t m_segCount = 0;
  size_t m_fftComplexSize = 0;
  std::vector<std::unique_ptr<SplitComplex>> m_segments;   // input spectra, a ring
  std::vector<std::unique_ptr<SplitComplex>> m_segmentsIR; // impulse spectra
  Buffer<float> m_fftBuffer;
  audiofft::AudioFFT m_fft;
  SplitComplex m_preMultiplied;
  SplitComplex m_conv;
  Buffer<float> m_overlap;
  size_t m_current = 0;
  Buffer<float> m_inputBuffer;
  size_t m_inputBufferFill = 0;
  // Room for the pairs ListPairs makes: impulse spectra, input spectra.
  std::vector<const SplitComplex*> m_pairsIR;
  std::vector<const SplitComplex*> m_pairsAudio;
};

// The smallest power of two of at least value (1 for 0).
size_t NextPowerOf2(size_t value);

// Segments of blockSize that hold irLen samples, counted in integers (a float
// quotient rounds responses beyond 2^24 samples and drops their tail).
size_t SegmentCount(size_t irLen, size_t blockSize);

} // namespace fftconvolver

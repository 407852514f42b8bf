#include "Korva/Audio/DSP/Convolution/ConvolverStages.h"

namespace Korva::Audio::DSP {

namespace {

// Per sample, a stage of S segments costs S complex products per bin and
// one forward and one inverse transform of twice its block. Measured on the
// split-complex FFT and the convolvers' multiply-accumulate, a stage's
// transforms cost about as much as this many segments, whatever the block.
constexpr size_t kTransformCostInSegments = 12;

size_t Segments(size_t length, size_t block)
{
  return (length + block - 1) / block;
}

} // namespace

size_t StageStart(const SConvolverStage& stage)
{
  return stage.deferred ? 2 * stage.block : stage.block;
}

std::vector<SConvolverStage> PlanConvolverStages(size_t headBlock, size_t irLength, size_t maxBlock,
                                                 size_t deferFrom)
{
  std::vector<SConvolverStage> stages;
  size_t block = headBlock, start = 0;
  while (block > 0 && 4 * block <= maxBlock)
  {
    const SConvolverStage next{4 * block, 4 * block >= deferFrom};
    const size_t nextStart = StageStart(next);
    if (nextStart >= irLength)
      break;
    // The rest of the response at the current block, against the current
    // block up to the next stage and the next stage's block after it.
    const size_t alone = Segments(irLength - start, block);
    const size_t shared = (nextStart - start) / block + Segments(irLength - nextStart, next.block);
    if (alone <= shared + kTransformCostInSegments)
      break;
    stages.push_back(next);
    block = next.block;
    start = nextStart;
  }
  return stages;
}

} // namespace Korva::Audio::DSP

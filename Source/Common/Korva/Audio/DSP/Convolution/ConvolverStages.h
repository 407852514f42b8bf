#pragma once

#include <cstddef>
#include <vector>

namespace Korva::Audio::DSP {

// One stage of a non-uniformly partitioned convolution past its head: a
// uniform convolver of the given block (a power of two) over its part of the
// response. An immediate stage runs as soon as a block of input is
// complete and covers the response from one block on; a deferred one runs
// during the next block (on another thread, say) and covers it from two
// blocks on.
struct SConvolverStage
{
  size_t block = 0;
  bool deferred = false;

  bool operator==(const SConvolverStage&) const = default;
};

// Where the stage's part of the response starts: one block in, or two when
// it is deferred.
size_t StageStart(const SConvolverStage& stage);

// The stages past a head of block headBlock (a power of two) for a response
// of irLength samples: each stage's block four times the one before, up to
// maxBlock, added while the products it saves outweigh the cost of its
// transforms; the stages of deferFrom samples and more are deferred. None
// when the head holds the response, or when no stage pays.
std::vector<SConvolverStage> PlanConvolverStages(size_t headBlock, size_t irLength, size_t maxBlock,
                                                 size_t deferFrom);

} // namespace Korva::Audio::DSP

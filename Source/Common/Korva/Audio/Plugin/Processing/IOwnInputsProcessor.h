#pragma once

namespace Korva::Audio::Plugin {

// Implemented beside IAudioProcessor by a processor that reads no input
// stream of a block past its own inputs (as many as its configuration has):
// a host may then hand it a block with more input streams than that, in
// place of a window on the first ones, and the processor sees the same
// samples one indirection closer. A processor that spreads a mono input over
// several of its inputs reads only that first stream too.
class IOwnInputsProcessor
{
public:
  virtual ~IOwnInputsProcessor() = default;
};

} // namespace Korva::Audio::Plugin

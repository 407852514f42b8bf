#pragma once

#include "Korva/Audio/VST3Host/Processing/CVST3ProcessInfo.h"

#include <string>

namespace Korva::Audio::VST3Host {
// The configurations a VST3 class accepts, found by proposing bus
// arrangements to one of its instances (a VST3 plug-in does not list its
// layouts): every combination of main channel counts (1 to 16 per
// direction) and auxiliary counts (1 to 4, or 1 to 2 when there would be
// more than about 10000 combinations), with the leading buses alone as well.
//
// The result is kept for the life of the process per class id text, so a
// class is probed once; instances of a known class only read the cache. The
// cache lock is held from lookup to insertion, so two first instances of a
// class never probe at once. Runs on the thread that builds the processor,
// never on the audio thread. An empty class id is probed but not kept.
// Returns null only without component or processor. The instance is left
// with the arrangement the probe set last.
const CVST3ProcessInfo* ProbeIOConfigurations(const std::string& classId, Steinberg::Vst::IComponent* component,
                                              Steinberg::Vst::IAudioProcessor* processor);

// For tests: the records kept so far.
int GetProbedClassesCount();
} // namespace Korva::Audio::VST3Host

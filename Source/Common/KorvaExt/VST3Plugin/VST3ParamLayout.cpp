/*
 * Maps ids in the added parameter range back to channel and controller by subtracting the first id
 * of each block.
 */
#include "KorvaExt/VST3Plugin/VST3ParamLayout.h"

namespace KorvaExt::VST3Plugin {
int CVST3ParamLayout::GetProgramChangeChannel(int64_t id) const
{
  const int64_t offset = id - GetFirstProgramChangeId();
  return offset >= 0 && offset < kChannels ? static_cast<int>(offset) : -1;
}

bool CVST3ParamLayout::GetController(int64_t id, int& channel, int& controller) const
{
  // An offset of 259 is 1 * 130 + 129, which gives channel 1 and controller 129.
  const int64_t offset = id - GetFirstControllerId();
  if (offset < 0 || offset >= kChannels * kControllersPerChannel)
    return false;
  channel = static_cast<int>(offset / kControllersPerChannel);
  controller = static_cast<int>(offset % kControllersPerChannel);
  return true;
}

double CVST3ParamLayout::AddedToPlain(int64_t id, double normalized) const
{
  // No rounding happens here: 0.5 gives 63.5.
  return IsProgramScaled(id) ? normalized * kProgramScale : normalized;
}

double CVST3ParamLayout::AddedToNormalized(int64_t id, double plain) const
{
  return IsProgramScaled(id) ? plain / kProgramScale : plain;
}
} // namespace KorvaExt::VST3Plugin

/*
 * Sends extension calls through one tagged dispatcher call and builds the handshake on top of it.
 */
#include "Korva/Audio/VSTHost/VSTExtension.h"

#include "Platform/VST2/VST2Interface.h"

namespace Korva::Audio::VSTHost {

bool CallVSTExtension(VST2::AEffect* effect, EVSTExtensionOperation operation, void* data, int32_t size)
{
  if (effect == nullptr)
    return false;
  // The plug-in gets this local's address as the value argument, so it must outlive the call.
  int32_t sizeField = size;
  // The operation travels in the float argument: kSetEditorScale arrives as 4.0f.
  const intptr_t answer =
      effect->dispatcher(effect, VST2::effVendorSpecific, kVSTExtensionTag, reinterpret_cast<intptr_t>(&sizeField),
                         size > 0 ? data : nullptr, static_cast<float>(static_cast<int>(operation)));
  return answer == kVSTExtensionTag;
}

int32_t NegotiateVSTExtension(VST2::AEffect* effect)
{
  if (effect == nullptr)
    return 0;
  char text[] = "hasVantrelExtensions";
  if (effect->dispatcher(effect, VST2::effCanDo, 0, 0, text, 0.0f) != kVSTExtensionTag)
    return 0;
  int32_t level = 0;
  if (!CallVSTExtension(effect, EVSTExtensionOperation::kQueryLevel, &level, sizeof(level)))
    return 0;
  // The level returned is the queried one, whatever the enable call answers.
  if (level > 0)
  {
    int32_t enable = 1;
    (void)CallVSTExtension(effect, EVSTExtensionOperation::kEnable, &enable, sizeof(enable));
  }
  return level;
}

} // namespace Korva::Audio::VSTHost

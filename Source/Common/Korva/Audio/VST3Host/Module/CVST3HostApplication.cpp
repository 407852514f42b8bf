/*
 * Answers what a plug-in asks of its host: the host's name, new message and attribute-list
 * objects, and whether an interface is supported. The calls need no order, as none leaves state
 * behind for another.
 */
#include "Korva/Audio/VST3Host/Module/CVST3HostApplication.h"

#include "Korva/Audio/VST3Host/Module/CVST3AttributeList.h"
#include "Korva/Audio/VST3Host/Module/VST3Strings.h"

namespace Korva::Audio::VST3Host {
using Steinberg::FUnknownPrivate::iidEqual;

Steinberg::tresult PLUGIN_API CVST3HostApplication::getName(Steinberg::Vst::String128 name)
{
  if (name == nullptr)
    return Steinberg::kInvalidArgument;
  // 128 counts the characters of a String128, not its bytes.
  ToUTF16(kHostName, name, 128);
  return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3HostApplication::createInstance(Steinberg::TUID classId,
                                                                  Steinberg::TUID interfaceId, void** object)
{
  if (object == nullptr)
    return Steinberg::kInvalidArgument;
  *object = nullptr;
  // Both ids name the same interface in every plug-in we know of; either
  // one may be given as the class.
  auto wants = [&](const Steinberg::TUID iid) { return iidEqual(classId, iid) || iidEqual(interfaceId, iid); };
  // The cast to the interface comes before the pointer becomes a void*: the caller turns it
  // straight back into that interface, and nothing could correct an offset by then.
  if (wants(Steinberg::Vst::IMessage::iid))
  {
    *object = static_cast<Steinberg::Vst::IMessage*>(new CVST3Message());
    return Steinberg::kResultOk;
  }
  if (wants(Steinberg::Vst::IAttributeList::iid))
  {
    *object = static_cast<Steinberg::Vst::IAttributeList*>(new CVST3AttributeList());
    return Steinberg::kResultOk;
  }
  // The object pointer was set to null above and stays so for an unknown pair of ids.
  return Steinberg::kNoInterface;
}

Steinberg::tresult PLUGIN_API CVST3HostApplication::isPlugInterfaceSupported(const Steinberg::TUID interfaceId)
{
  // An id missing from this table is answered with kResultFalse, so an interface the host begins
  // to use has to be added here as well.
  static const Steinberg::TUID* const supported[] = {
      &Steinberg::Vst::IComponent::iid.toTUID(),        &Steinberg::Vst::IAudioProcessor::iid.toTUID(),
      &Steinberg::Vst::IEditController::iid.toTUID(),   &Steinberg::Vst::IEditController2::iid.toTUID(),
      &Steinberg::Vst::IConnectionPoint::iid.toTUID(),  &Steinberg::Vst::IMidiMapping::iid.toTUID(),
      &Steinberg::Vst::IUnitInfo::iid.toTUID(),
  };
  for (const Steinberg::TUID* iid : supported)
    if (iidEqual(interfaceId, *iid))
      return Steinberg::kResultTrue;
  return Steinberg::kResultFalse;
}
} // namespace Korva::Audio::VST3Host

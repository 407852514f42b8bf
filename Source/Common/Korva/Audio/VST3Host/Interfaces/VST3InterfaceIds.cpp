// The identifiers of the VST3 interfaces the host and our test modules use.
// The interface headers only declare them; a program defines the ones it
// needs once (the base interfaces' come with the headers' own coreiids.cpp).
#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

namespace Steinberg {
DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)
namespace Linux {
DEF_CLASS_IID(IRunLoop)
DEF_CLASS_IID(IEventHandler)
DEF_CLASS_IID(ITimerHandler)
} // namespace Linux
namespace Vst {
DEF_CLASS_IID(IComponent)
DEF_CLASS_IID(IAudioProcessor)
DEF_CLASS_IID(IProcessContextRequirements)
namespace ChannelContext {
DEF_CLASS_IID(IInfoListener)
} // namespace ChannelContext
DEF_CLASS_IID(IEditController)
DEF_CLASS_IID(IEditController2)
DEF_CLASS_IID(IMidiMapping)
DEF_CLASS_IID(IUnitInfo)
DEF_CLASS_IID(IUnitHandler)
DEF_CLASS_IID(IComponentHandler)
DEF_CLASS_IID(IComponentHandler2)
DEF_CLASS_IID(IEventList)
DEF_CLASS_IID(IParamValueQueue)
DEF_CLASS_IID(IParameterChanges)
DEF_CLASS_IID(IHostApplication)
DEF_CLASS_IID(IMessage)
DEF_CLASS_IID(IAttributeList)
DEF_CLASS_IID(IConnectionPoint)
DEF_CLASS_IID(IPlugInterfaceSupport)
} // namespace Vst
} // namespace Steinberg

// A hosted unit's parameters follow its notices of changed parameter
// information: the hosted display items are read again, the description
// keeps its first values. The unit is a fake that answers only what the
// parameters ask.
#include "Korva/Audio/AUHost/CAUHostParams.h"
#include "Korva/Audio/AUHost/CAUInstance.h"
#include "Korva/DataModel/Objects/Params/CDynamicUnit.h"
#include "Korva/DataModel/Objects/Params/MetadataReaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
using namespace AU;
using Korva::Audio::AUHost::CAUHostParams;
using Korva::Audio::AUHost::CAUInstance;

// One parameter (id 7) whose information the test changes, and the
// parameter-information listeners the host added.
struct SFakeUnit : AudioComponentPlugInInterface
{
  // Lambdas without captures convert to the plain function pointers of the component interface. A
  // selector not in the switch gets a null method, so the fake offers five calls and no more.
  SFakeUnit()
  {
    Open = [](void*, AudioComponentInstance) -> OSStatus { return noErr; };
    Close = [](void*) -> OSStatus { return noErr; };
    Lookup = [](int16_t selector) -> AudioComponentMethod {
      switch (selector)
      {
      case kAudioUnitGetPropertyInfoSelect: return reinterpret_cast<AudioComponentMethod>(&GetPropertyInfo);
      case kAudioUnitGetPropertySelect: return reinterpret_cast<AudioComponentMethod>(&GetProperty);
      case kAudioUnitGetParameterSelect: return reinterpret_cast<AudioComponentMethod>(&GetParameter);
      case kAudioUnitAddPropertyListenerSelect: return reinterpret_cast<AudioComponentMethod>(&AddListener);
      case kAudioUnitRemovePropertyListenerSelect: return reinterpret_cast<AudioComponentMethod>(&RemoveListener);
      default: return nullptr;
      }
    };
    info.cfNameString = "Cutoff";
    info.unit = 8; // hertz
    info.minValue = 20.0f;
    info.maxValue = 20000.0f;
    info.defaultValue = 1000.0f;
  }
  // The list's size is that of one id, which is how the host learns that there is one parameter.
  static OSStatus GetPropertyInfo(void*, AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement, uint32_t* size,
                                  bool*)
  {
    if (id != kAudioUnitProperty_ParameterList)
      return kAudioUnitErr_InvalidProperty;
    *size = sizeof(AudioUnitParameterID);
    return noErr;
  }
  // For parameter information the element carries the parameter id, hence the test for 7. The list
  // is copied when the caller's buffer has room for one id.
  static OSStatus GetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement element, void* data,
                              uint32_t* size)
  {
    auto& unit = *static_cast<SFakeUnit*>(self);
    if (id == kAudioUnitProperty_ParameterList && *size >= sizeof(AudioUnitParameterID))
    {
      const AudioUnitParameterID only = 7;
      std::memcpy(data, &only, sizeof(only));
      return noErr;
    }
    if (id == kAudioUnitProperty_ParameterInfo && element == 7)
    {
      *static_cast<AudioUnitParameterInfo*>(data) = unit.info;
      return noErr;
    }
    return kAudioUnitErr_InvalidProperty;
  }
  static OSStatus GetParameter(void*, AudioUnitParameterID, AudioUnitScope, AudioUnitElement,
                               AudioUnitParameterValue* value)
  {
    *value = 1000.0f;
    return noErr;
  }
  // Listeners for other properties are accepted with noErr but not kept, so the host's setup goes
  // on and InfoChanged calls none of them.
  static OSStatus AddListener(void* self, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* user)
  {
    if (id == kAudioUnitProperty_ParameterInfo)
      static_cast<SFakeUnit*>(self)->listeners.push_back({proc, user});
    return noErr;
  }
  // An entry goes when both the procedure and the user pointer match, so two listeners sharing a
  // procedure stay apart. The property id can be ignored, since entries for one property are all
  // that is stored.
  static OSStatus RemoveListener(void* self, AudioUnitPropertyID, AudioUnitPropertyListenerProc proc, void* user)
  {
    auto& listeners = static_cast<SFakeUnit*>(self)->listeners;
    std::erase_if(listeners, [&](const auto& l) { return l.first == proc && l.second == user; });
    return noErr;
  }
  // Walks a copy of the list, because a listener may add or remove entries while it is called,
  // which would invalidate iterators into the original.
  void InfoChanged(AudioUnitElement element)
  {
    for (const auto& [proc, user] : std::vector(listeners))
      proc(user, this, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, element);
  }

  // Copied out at each request. An edit by the test is therefore visible to the next read, but the
  // host has no word of it until InfoChanged.
  AudioUnitParameterInfo info;
  std::vector<std::pair<AudioUnitPropertyListenerProc, void*>> listeners;
};

TEST(CAUHostParams, ChangedParameterInformationRefreshesTheDisplayItemsNotTheDescription)
{
  // Declared outside the inner scope to outlive the host objects: params goes first, then unit,
  // and the listener list can still be looked at afterwards.
  SFakeUnit fake;
  {
    CAUInstance unit(&fake);
    CAUHostParams params(unit);
    ASSERT_EQ(params.GetCount(), 1);
    // One reference is kept for the whole test, so the later checks see this same description
    // being refreshed rather than a new one.
    const auto& info = params.GetAt(0)->GetInfo();
    EXPECT_STREQ(Korva::DataModel::Objects::CDynamicDisplayName(info).Get(), "Cutoff");
    EXPECT_STREQ(Korva::DataModel::Objects::CDynamicUnit(info).Get(), "Hz");
    // A parameter in hertz is continuous and has no count of positions, told by -1.
    EXPECT_EQ(Korva::DataModel::Objects::CDynamicPositionsCount(info).Get(), -1);

    // The unit becomes an indexed parameter of another name, unit-less.
    fake.info.cfNameString = "Mode";
    fake.info.unit = 1;
    fake.info.minValue = 0.0f;
    fake.info.maxValue = 3.0f;
    fake.info.defaultValue = 2.0f;
    // The fake already answers "Mode" here, so a name that is still "Cutoff" shows that a notice
    // for id 8 caused no new read of id 7.
    fake.InfoChanged(8); // another parameter: nothing
    EXPECT_STREQ(Korva::DataModel::Objects::CDynamicDisplayName(info).Get(), "Cutoff");
    fake.InfoChanged(7);
    EXPECT_STREQ(Korva::DataModel::Objects::CDynamicDisplayName(info).Get(), "Mode");
    EXPECT_STREQ(Korva::DataModel::Objects::CDynamicUnit(info).Get(), "");
    // Both ends of the range count: 0, 1, 2 and 3 make 3 - 0 + 1 = 4 positions.
    EXPECT_EQ(Korva::DataModel::Objects::CDynamicPositionsCount(info).Get(), 4);
    EXPECT_DOUBLE_EQ(Korva::DataModel::Objects::CDynamicDefaultValue(info).Get(), 2.0);
    // The description's own name is fixed when the parameter is made; the new name is reached
    // through the display item.
    EXPECT_STREQ(info.GetName(), "Cutoff");
    // The instance does not own the fake's storage: it is closed, not freed.
  }
  // With both host objects gone, an entry left here would hold a user pointer to a destroyed
  // object.
  EXPECT_TRUE(fake.listeners.empty());
}
} // namespace

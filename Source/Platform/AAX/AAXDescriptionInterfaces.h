#pragma once

// The description objects a host hands the plug-in when it registers the
// bundle: the collection, the effect descriptor, the component descriptor
// and the property map, with only the calls the description makes.
// Declared from their published descriptions; our recording host
// implements them.

#include "Platform/AAX/AAXTypes.h"

namespace AAX {

class AAX_IPropertyMap
{
public:
  virtual Result AddProperty(uint32_t property, int32_t value) = 0;
  virtual ~AAX_IPropertyMap() = default;
};

// The context field kinds a component registers.
enum class EFieldKind
{
  kDataInPort,
  kAudioInput,
  kAudioOutput,
  kAudioBufferLength,
  kSideChainInput,
  kMIDINode,
};

enum EMIDINodeType : int32_t
{
  kMIDINode_LocalInput = 0,
  kMIDINode_LocalOutput = 1,
};

using ProcessProc = void (*)(void* const* first, void* const* last);

class AAX_IComponentDescriptor
{
public:
  virtual Result AddField(uint32_t field, EFieldKind kind, uint32_t dataSize) = 0;
  virtual Result AddAuxOutputStem(uint32_t field, StemFormat format, const char* name) = 0;
  virtual Result AddMIDINode(uint32_t field, EMIDINodeType type, const char* name, uint32_t channelMask) = 0;
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  virtual Result AddProcessProc(ProcessProc proc, AAX_IPropertyMap* properties) = 0;
  virtual ~AAX_IComponentDescriptor() = default;
};

enum EProcPointerId : uint32_t
{
  kProcPtr_EffectParameters = 0,
  kProcPtr_EffectGUI = 1,
};

enum EResourceType : uint32_t
{
  kResource_PageTable = 1,
  kResource_PageTableDirectory = 2,
};

class AAX_IEffectDescriptor
{
public:
  virtual Result AddName(const char* name) = 0;
  virtual Result AddCategory(uint32_t category) = 0;
  virtual Result AddProcPtr(void* creation, EProcPointerId id) = 0;
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  virtual Result SetProperties(AAX_IPropertyMap* properties) = 0;
  virtual Result AddResourceInfo(EResourceType type, const char* info) = 0;
  virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
  virtual Result AddComponent(AAX_IComponentDescriptor* component) = 0;
  virtual ~AAX_IEffectDescriptor() = default;
};

class AAX_ICollection
{
public:
  virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
  virtual Result AddEffect(const char* identifier, AAX_IEffectDescriptor* descriptor) = 0;
  virtual Result SetManufacturerName(const char* name) = 0;
  virtual Result AddPackageName(const char* name) = 0;
  virtual Result SetPackageVersion(uint32_t version) = 0;
  // Whether the host knows the feature that allows every stem layout.
  virtual bool HostAllowsAllStemLayouts() const = 0;
  virtual ~AAX_ICollection() = default;
};

// Component properties the description sets.
enum EProperty : uint32_t
{
  kProperty_ManufacturerID = 11,
  kProperty_ProductID = 12,
  kProperty_PlugInID_Native = 13,
  kProperty_PlugInID_AudioSuite = 14,
  kProperty_InputStemFormat = 51,
  kProperty_OutputStemFormat = 52,
  kProperty_CanBypass = 60,
  kProperty_NoOfflineProperty = 110,
  kProperty_UsesSideChain = 116,
  kProperty_EffectProperty308 = 308,
  kProperty_EffectProperty309 = 309,
};

} // namespace AAX

/*
 * Implements the host side of the description interfaces so that a test can read back what a
 * plug-in described. Control starts at SRecordingHost, whose NewDescriptor hands out an effect;
 * the effect hands out component descriptors and property maps. Whatever is handed out stays owned
 * by its creator through a unique_ptr and goes out as a raw pointer, so it lives only as long as
 * that creator. The Add and Set calls mostly copy their arguments into public members and return
 * 0.
 */
#pragma once

// A host's description objects that record what the plug-in describes.

#include "Platform/AAX/AAXDescriptionInterfaces.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KorvaTests::AAX {
using namespace ::AAX;

struct SRecordedMap final : AAX_IPropertyMap
{
  std::map<uint32_t, int32_t> values;
  // A property added twice keeps its last value, and the map does not show that there was a first.
  Result AddProperty(uint32_t property, int32_t value) override { return values[property] = value, 0; }
};

struct SRecordedComponent final : AAX_IComponentDescriptor
{
  std::vector<std::pair<uint32_t, EFieldKind>> fields;
  std::vector<std::pair<std::string, StemFormat>> auxStems;
  std::vector<std::string> midiNodes;
  std::vector<std::unique_ptr<SRecordedMap>> maps;
  // Not owned: the map last given to AddProcessProc, null until that call.
  SRecordedMap* properties = nullptr;
  Result AddField(uint32_t field, EFieldKind kind, uint32_t) override { return fields.emplace_back(field, kind), 0; }
  Result AddAuxOutputStem(uint32_t, StemFormat format, const char* name) override
  {
    return auxStems.emplace_back(name, format), 0;
  }
  Result AddMIDINode(uint32_t, EMIDINodeType, const char* name, uint32_t) override
  {
    return midiNodes.emplace_back(name), 0;
  }
  AAX_IPropertyMap* NewPropertyMap() override { return maps.emplace_back(new SRecordedMap).get(); }
  Result AddProcessProc(ProcessProc, AAX_IPropertyMap* map) override
  {
    // The cast is unchecked, so the map must be an SRecordedMap, as those from NewPropertyMap are.
    properties = static_cast<SRecordedMap*>(map);
    return 0;
  }
};

struct SRecordedEffect final : AAX_IEffectDescriptor
{
  std::vector<std::string> names;
  std::vector<uint32_t> categories;
  std::vector<EProcPointerId> procs;
  std::vector<void*> procPointers;
  std::vector<std::unique_ptr<SRecordedMap>> maps;
  SRecordedMap* properties = nullptr;
  std::vector<std::pair<EResourceType, std::string>> resources;
  // Owns the descriptors created, while components lists those actually added, in order. One
  // created but never added appears only here.
  std::vector<std::unique_ptr<SRecordedComponent>> made;
  std::vector<SRecordedComponent*> components;
  Result AddName(const char* name) override { return names.emplace_back(name), 0; }
  Result AddCategory(uint32_t category) override { return categories.push_back(category), 0; }
  Result AddProcPtr(void* pointer, EProcPointerId id) override
  {
    // Both vectors grow together, so procPointers[i] belongs to the id in procs[i].
    procPointers.push_back(pointer);
    return procs.push_back(id), 0;
  }
  AAX_IPropertyMap* NewPropertyMap() override { return maps.emplace_back(new SRecordedMap).get(); }
  Result SetProperties(AAX_IPropertyMap* map) override { return properties = static_cast<SRecordedMap*>(map), 0; }
  Result AddResourceInfo(EResourceType type, const char* info) override { return resources.emplace_back(type, info), 0; }
  AAX_IComponentDescriptor* NewComponentDescriptor() override { return made.emplace_back(new SRecordedComponent).get(); }
  Result AddComponent(AAX_IComponentDescriptor* component) override
  {
    return components.push_back(static_cast<SRecordedComponent*>(component)), 0;
  }
};

struct SRecordingHost final : AAX_ICollection
{
  bool allowsAll = true;
  std::unique_ptr<SRecordedEffect> effect;
  std::string identifier;
  std::string maker;
  std::vector<std::string> packageNames;
  // A second call destroys the earlier effect with its components and maps, so pointers taken from
  // it must not be used afterwards.
  AAX_IEffectDescriptor* NewDescriptor() override { return (effect = std::make_unique<SRecordedEffect>()).get(); }
  // The descriptor argument is not looked at, since effect already holds the one handed out; a
  // later id overwrites an earlier one.
  Result AddEffect(const char* id, AAX_IEffectDescriptor*) override { return identifier = id, 0; }
  Result SetManufacturerName(const char* name) override { return maker = name, 0; }
  Result AddPackageName(const char* name) override { return packageNames.emplace_back(name), 0; }
  Result SetPackageVersion(uint32_t) override { return 0; }
  bool HostAllowsAllStemLayouts() const override { return allowsAll; }
};

} // namespace KorvaTests::AAX

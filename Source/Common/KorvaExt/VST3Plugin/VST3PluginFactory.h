#pragma once

#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

#include <atomic>
#include <string>

namespace KorvaExt::VST3Plugin {
// The sub-categories of a product category index; any index outside 0-14
// (a negative one included) gives "Fx".
const char* GetVST3CategoryPath(int categoryIndex);

// What the module's one class is.
struct SVST3ClassRecord
{
  Steinberg::TUID classId{};
  std::string name;
  std::string vendor;
  std::string version;
  std::string subCategories;
};

// Makes a new component answering FUnknown, with one reference for the
// caller; may throw (the factory catches).
using CreateVST3Instance = Steinberg::FUnknown* (*)();

// The module's class factory: factory information (vendor, Unicode flag),
// one class of category "Audio Module Class" in the three record forms, and
// instances of it by class id. Any thread; no exception leaves a call.
class CVST3PluginFactory final : public Steinberg::IPluginFactory3
{
public:
  static constexpr const char* kCategory = "Audio Module Class";
  static constexpr const char* kSDKVersion = "VST 3.7.9";

  // onDestroyed runs when the last reference goes (the module forgets its
  // factory then); may be null.
  CVST3PluginFactory(SVST3ClassRecord record, CreateVST3Instance create, void (*onDestroyed)(CVST3PluginFactory*) = nullptr);
  CVST3PluginFactory(const CVST3PluginFactory&) = delete;
  CVST3PluginFactory& operator=(const CVST3PluginFactory&) = delete;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return ++m_references; }
  Steinberg::uint32 PLUGIN_API release() override;

  Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
  Steinberg::int32 PLUGIN_API countClasses() override { return 1; }
  Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                               void** object) override;
  Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
  Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
  Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

  Steinberg::uint32 GetReferenceCount() const { return m_references.load(); }
  // Adds a reference unless the last one is already gone (the factory is
  // then being destroyed on another thread).
  bool TryAddRef();

private:
  ~CVST3PluginFactory();

  SVST3ClassRecord m_record;
  CreateVST3Instance m_create;
  void (*m_onDestroyed)(CVST3PluginFactory*);
  std::atomic<Steinberg::uint32> m_references{1};
};
} // namespace KorvaExt::VST3Plugin

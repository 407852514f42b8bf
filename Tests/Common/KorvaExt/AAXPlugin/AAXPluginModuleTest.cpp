// The built AAX deliverables as a host reaches them: the ACF exports, the
// description registered into a recording host, and an instance made by
// the registered creation function, initialised and processed through the
// registered process procedure.
#include "KorvaExt/AAXPlugin/CAAXPluginParameters.h"
#include "Platform/AAX/AAXEntryPoints.h"
#include "RecordingDescriptionHost.h"

#include "Support/ModuleUnloading.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace KorvaTests::AAX;

struct SModule
{
  explicit SModule(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  // The module stays loaded, as a host keeps a bundle while its instances live.
  template <class T>
  T Get(const char* name) const
  {
    return handle != nullptr ? reinterpret_cast<T>(dlsym(handle, name)) : nullptr;
  }
  void* handle;
};

TEST(AAXPluginModule, ExportsAnswerAndRegisterTheDeliverablesDescription)
{
  const struct
  {
    const char* path;
    uint32_t product;
    uint32_t category;
    const char* identifier;
  } deliverables[] = {
      {KORVA_AAX_EFFECT_MODULE, FourCC("1kh1"), kCategory_None, "com.vantrel.vt-trellion-aax.so"},
      {KORVA_AAX_INSTRUMENT_MODULE, FourCC("fc00"), kCategory_SWGenerators, "com.vantrel.vt-trellion-synth-aax.so"}};
  for (const auto& deliverable : deliverables)
  {
    SModule module(deliverable.path);
    ASSERT_NE(module.handle, nullptr) << dlerror();
    EXPECT_EQ(module.Get<ACFStartupProc>("ACFStartup")(nullptr), 0);
    void* out = &module;
    EXPECT_EQ(module.Get<ACFRegisterComponentProc>("ACFRegisterComponent")(nullptr, 0, &out), 0);
    EXPECT_EQ(out, nullptr);
    out = &module;
    EXPECT_EQ(module.Get<ACFGetClassFactoryProc>("ACFGetClassFactory")(nullptr, nullptr, nullptr, &out),
              AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(out, nullptr);
    uint64_t version = 0;
    EXPECT_EQ(module.Get<ACFGetSDKVersionProc>("ACFGetSDKVersion")(&version), 0);
    EXPECT_NE(version, 0u);

    SRecordingHost host;
    ASSERT_EQ(module.Get<ACFRegisterPluginProc>("ACFRegisterPlugin")(nullptr, &host), AAX_SUCCESS);
    EXPECT_EQ(host.identifier, deliverable.identifier);
    EXPECT_EQ(host.effect->categories, std::vector<uint32_t>{deliverable.category});
    ASSERT_FALSE(host.effect->components.empty());
    EXPECT_EQ(host.effect->components[0]->properties->values.at(kProperty_ProductID),
              static_cast<int32_t>(deliverable.product));
    EXPECT_EQ(module.Get<ACFRegisterPluginProc>("ACFRegisterPlugin")(nullptr, nullptr), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(module.Get<ACFShutdownProc>("ACFShutdown")(), 0);
  }
}
// A host that unloads the module with an instance's parameters object left
// undeleted: the module's threads stop at the unload instead of running on
// in code that is gone, and the module really goes.
TEST(AAXPluginModule, UnloadingWithAnInstanceLeftOpenStopsTheModulesThreads)
{
  // The tests before it in a whole run keep these modules loaded.
  if (!Korva::Testing::RunsAloneInItsProcess())
    return;
  const int threadsBefore = Korva::Testing::ProcessThreadCount();
  for (const char* path : {KORVA_AAX_EFFECT_MODULE, KORVA_AAX_INSTRUMENT_MODULE})
  {
    SCOPED_TRACE(path);
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    SRecordingHost host;
    const auto registerPlugin = reinterpret_cast<ACFRegisterPluginProc>(dlsym(handle, "ACFRegisterPlugin"));
    ASSERT_NE(registerPlugin, nullptr);
    ASSERT_EQ(registerPlugin(nullptr, &host), AAX_SUCCESS);
    void* create = nullptr;
    for (size_t index = 0; index < host.effect->procs.size(); ++index)
      if (host.effect->procs[index] == kProcPtr_EffectParameters)
        create = host.effect->procPointers[index];
    ASSERT_NE(create, nullptr);
    auto* parameters = reinterpret_cast<KorvaExt::AAXPlugin::CAAXPluginParameters* (*)()>(create)();
    ASSERT_NE(parameters, nullptr);
    EXPECT_GT(Korva::Testing::ProcessThreadCount(), threadsBefore) << "the instance runs threads of the module";
    Korva::Testing::ExpectUnloadedWithItsThreads(handle, path, threadsBefore);
  }
}
} // namespace

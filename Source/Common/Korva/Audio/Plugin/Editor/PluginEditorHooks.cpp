/*
 * Keeps the two installed makers in separate atomics, so each is replaced independently and the
 * last one installed wins.
 */
#include "Korva/Audio/Plugin/Editor/PluginEditorHooks.h"

#include "Korva/Audio/Plugin/Processing/CAudioPluginCoreWrapper.h"

#include <atomic>

namespace Korva::Audio::Plugin {
namespace {
std::atomic<DefaultEditorMaker> g_defaultEditorMaker{nullptr};
std::atomic<SelfPluginValueMaker> g_selfPluginValueMaker{nullptr};
} // namespace

void InstallDefaultEditorMaker(DefaultEditorMaker maker)
{
  g_defaultEditorMaker.store(maker);
}

DefaultEditorMaker GetDefaultEditorMaker()
{
  return g_defaultEditorMaker.load();
}

void InstallSelfPluginValueMaker(SelfPluginValueMaker maker)
{
  g_selfPluginValueMaker.store(maker);
}

DataModel::Objects::IDynamicPropertyValue* MakeSelfPluginValue(CAudioPluginInternalsBase& internals)
{
  // Read once into a local, so a concurrent uninstall cannot null it between the test and the
  // call.
  const SelfPluginValueMaker maker = g_selfPluginValueMaker.load();
  // The wrapper is made only when a maker will take it over.
  return maker != nullptr ? maker(new CAudioPluginCoreWrapper(internals)) : nullptr;
}

} // namespace Korva::Audio::Plugin

/*
 * Publishes the process's loader through one atomic pointer: the release store makes its
 * construction visible to whoever loads it.
 */
#include "Korva/Audio/Plugin/Editor/ISkinModelLoader.h"

#include <atomic>

namespace Korva::AppEngine {
namespace {
std::atomic<ISkinModelLoader*> g_loader{nullptr};
} // namespace

void SetSkinModelLoader(ISkinModelLoader* loader)
{
  g_loader.store(loader, std::memory_order_release);
}

ISkinModelLoader* GetSkinModelLoader()
{
  return g_loader.load(std::memory_order_acquire);
}

} // namespace Korva::AppEngine

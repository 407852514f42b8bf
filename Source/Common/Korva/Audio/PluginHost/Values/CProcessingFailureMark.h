#pragma once

#include <atomic>

namespace Korva::Audio::PluginHost {

// Whether a cell's running plug-in failed in a block (it threw out of its
// processing, and the grid took its cell out). A hosted plug-in value holds
// one per plug-in instance, shared by its clones, and answers it under
// GetInterfaceId: the grid marks it where the plug-in failed, the cell's
// load action reads it to show the failure in the cell and the editor's
// messages.
//
// Threads: any; Mark and Clear allocate nothing and take no lock (the audio
// thread and the rows' workers call them inside a block).
class CProcessingFailureMark
{
public:
  static const char* GetInterfaceId() { return "{B41C7E2D-93A6-4F0B-8E5D-2C17F6A9D430}"; }

  void Mark() noexcept { m_failed.store(true, std::memory_order_release); }
  // The grid runs the plug-in again (a clone of its value came in).
  void Clear() noexcept { m_failed.store(false, std::memory_order_release); }
  bool IsMarked() const noexcept { return m_failed.load(std::memory_order_acquire); }

private:
  std::atomic<bool> m_failed{false};
};

} // namespace Korva::Audio::PluginHost

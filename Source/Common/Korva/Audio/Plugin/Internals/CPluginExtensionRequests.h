#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace Korva::Audio::Plugin {
class CAudioPluginFromCore;

// The maker's extension requests as every plug-in format answers them
// (through its own channel: a VST2 vendor-specific call, a VST3 interface):
// the extension version, the host's announcement, a locked section of
// several state changes, the host's zoom for the editor, the bypass state.
//
// Threads: any host thread. The locked section belongs to the thread that
// opened it; only that thread changes its depth or closes it.
class CPluginExtensionRequests
{
public:
  static constexpr int32_t kVersion = 2;
  enum ERequest : int32_t
  {
    kQueryVersion = 0, // data: int32 written, size 4
    kEnable = 1,       // data: int32, size 4
    kLockState = 2,    // no data; nests
    kUnlockState = 3,  // no data
    kSetHostZoom = 4,  // data: double, size 8
    kQueryBypass = 5,  // data: int32 written, size 4
  };

  // A request's data as a format that announces its requests needs it
  // (AU properties): its size (0 for none) and whether the plug-in writes
  // it. False for a request that does not exist.
  struct SRequestInfo
  {
    int32_t size = 0;
    bool readable = false;
    bool writable = false;
  };
  static bool GetRequestInfo(int32_t request, SRequestInfo& info);

  explicit CPluginExtensionRequests(CAudioPluginFromCore& plugin) : m_plugin(plugin) {}
  CPluginExtensionRequests(const CPluginExtensionRequests&) = delete;
  CPluginExtensionRequests& operator=(const CPluginExtensionRequests&) = delete;

  // size is the byte count of data, -1 when the host gave none. False for
  // an unknown request, a wrong size or an unlock without a lock.
  bool Handle(int32_t request, int32_t size, void* data);
  // A plug-in closed with the section still open on this thread releases
  // it; one held by another thread is that thread's to end.
  void ReleaseHeldLock();

private:
  bool LockState();
  bool UnlockState();
  bool SetHostZoom(int32_t size, const void* data);

  CAudioPluginFromCore& m_plugin;
  std::atomic<std::thread::id> m_lockOwner{};
  // Changed only by the thread in m_lockOwner.
  int m_lockDepth = 0;
};
} // namespace Korva::Audio::Plugin

/*
 * Answers numbered extension requests: GetRequestInfo describes the data of each, and Handle
 * checks size and pointer where there is data, then acts on the plug-in. Lock and unlock requests
 * arrive as separate calls, so the owning thread and the depth are kept between them.
 */
#include "Korva/Audio/Plugin/Internals/CPluginExtensionRequests.h"

#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/Editor/ICustomPluginGUI.h"

#include <cmath>
#include <cstring>

namespace Korva::Audio::Plugin {

bool CPluginExtensionRequests::GetRequestInfo(int32_t request, SRequestInfo& info)
{
  // The sizes here must agree with those Handle checks.
  switch (request)
  {
  case kQueryVersion:
  case kQueryBypass: info = {4, true, false}; return true;
  case kEnable: info = {4, false, true}; return true;
  case kLockState:
  case kUnlockState: info = {0, false, true}; return true;
  case kSetHostZoom: info = {8, false, true}; return true;
  default: return false;
  }
}

bool CPluginExtensionRequests::Handle(int32_t request, int32_t size, void* data)
{
  switch (request)
  {
  case kQueryVersion:
    if (size != 4 || data == nullptr)
      return false;
    std::memcpy(data, &kVersion, sizeof(kVersion));
    return true;
  case kEnable: return size == 4 && data != nullptr;
  case kLockState: return LockState();
  case kUnlockState: return UnlockState();
  case kSetHostZoom: return SetHostZoom(size, data);
  case kQueryBypass:
  {
    auto& params = m_plugin.GetAudioProcessor().GetParameters();
    if (size != 4 || data == nullptr || params.GetCount() == 0)
      return false;
    // Exactly 0.5 counts as not bypassed.
    const int32_t bypassed = params.GetAt(0)->GetValue() > 0.5 ? 1 : 0;
    std::memcpy(data, &bypassed, sizeof(bypassed));
    return true;
  }
  default: return false;
  }
}

bool CPluginExtensionRequests::LockState()
{
  const std::thread::id self = std::this_thread::get_id();
  // A thread that already owns the section only goes one level deeper. The owner is stored after
  // Lock returns, so the depth changes only under the lock.
  if (m_lockOwner.load() != self)
  {
    m_plugin.Lock();
    m_lockOwner.store(self);
  }
  ++m_lockDepth;
  return true;
}

bool CPluginExtensionRequests::UnlockState()
{
  // Only the thread that took the lock may release it, one level per take.
  if (m_lockOwner.load() != std::this_thread::get_id() || m_lockDepth == 0)
    return false;
  if (--m_lockDepth == 0)
  {
    // Cleared before Unlock: afterwards another thread may have stored its own id, which a late
    // clear would wipe out. Two takes and two releases run the depth 1, 2, 1, 0, and only the last
    // one unlocks.
    m_lockOwner.store(std::thread::id());
    m_plugin.Unlock();
  }
  return true;
}

bool CPluginExtensionRequests::SetHostZoom(int32_t size, const void* data)
{
  ICustomPluginGUI* editor = m_plugin.GetInternals().GetEditor();
  if (size != 8 || data == nullptr || editor == nullptr)
    return false;
  double zoom = 0.0;
  std::memcpy(&zoom, data, sizeof(zoom));
  return std::isfinite(zoom) && zoom > 0.0 && editor->SetHostZoom(zoom);
}

void CPluginExtensionRequests::ReleaseHeldLock()
{
  if (m_lockOwner.load() != std::this_thread::get_id() || m_lockDepth == 0)
    return;
  // Drops all levels at once; however deep the nesting, the plug-in was locked once and needs one
  // Unlock.
  m_lockDepth = 0;
  m_lockOwner.store(std::thread::id());
  m_plugin.Unlock();
}
} // namespace Korva::Audio::Plugin

#pragma once

#include <memory>
#include <string>

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::Audio::IO {

// A session's port mapping on the internet gateway, searched for and made on
// a thread of its own that nobody waits for: the gateway search takes
// seconds (8 without a gateway, one wait per kind of device asked for), and
// miniupnpc cannot be interrupted. Deleting the task while the search runs
// returns at once; the search then ends on its own and maps nothing. A
// mapping already made is removed by the deletion, as before.
//
// Threads: made and deleted on the owner's thread; the search thread
// touches only the shared state, and the log only until the task is deleted.
class CGatewayMappingTask
{
public:
  // Starts the search; `log` (may be null) gets one line when no mapping
  // could be made.
  CGatewayMappingTask(int port, const std::string& description, Core::IMessageLog* log);
  CGatewayMappingTask(const CGatewayMappingTask&) = delete;
  CGatewayMappingTask& operator=(const CGatewayMappingTask&) = delete;
  ~CGatewayMappingTask();

private:
  struct SShared;
  static void Run(std::shared_ptr<SShared> shared, int port, std::string description);

  std::shared_ptr<SShared> m_shared;
};

} // namespace Korva::Audio::IO

#include "Korva/Audio/IO/NetworkDevice/CGatewayMappingTask.h"

#include "Korva/Audio/IO/TCPIO/CUPnPPortMapping.h"
#include "Korva/Core/IMessageLog.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace Korva::Audio::IO {

struct CGatewayMappingTask::SShared
{
  std::atomic<bool> cancelled{false};
  std::mutex lock;
  // Guarded by `lock`: the mapping made, handed to the task; the log while
  // the task lives.
  std::unique_ptr<TCPIO::CUPnPPortMapping> mapping;
  Core::IMessageLog* log = nullptr;
};

CGatewayMappingTask::CGatewayMappingTask(int port, const std::string& description, Core::IMessageLog* log)
    : m_shared(std::make_shared<SShared>())
{
  m_shared->log = log;
  std::thread(Run, m_shared, port, description).detach();
}

CGatewayMappingTask::~CGatewayMappingTask()
{
  std::unique_ptr<TCPIO::CUPnPPortMapping> mapping;
  {
    std::lock_guard<std::mutex> lock(m_shared->lock);
    m_shared->cancelled.store(true);
    m_shared->log = nullptr;
    mapping = std::move(m_shared->mapping);
  }
  // Removes the mapping from the gateway (network requests) when one was
  // made; a search still running is not waited for.
  mapping.reset();
}

void CGatewayMappingTask::Run(std::shared_ptr<SShared> shared, int port, std::string description)
{
  TCPIO::CUPnPPortMapping::Options options;
  options.cancelled = &shared->cancelled;
  auto mapping = std::make_unique<TCPIO::CUPnPPortMapping>(port, description.c_str(), options);
  std::lock_guard<std::mutex> lock(shared->lock);
  if (shared->cancelled.load())
    return;  // the task went during the search: a mapping made meanwhile is removed here
  if (!mapping->IsMapped() && shared->log != nullptr)
  {
    const std::string text =
        mapping->HasGateway()
            ? "UPnP: the internet gateway did not forward port " + std::to_string(port) +
                  "; the network audio server is reachable on the local network only."
            : "UPnP: no internet gateway found; the network audio server is reachable on the local network only.";
    shared->log->AddMessage(Core::IMessageLog::kWarning, text.c_str(), 0);
  }
  shared->mapping = std::move(mapping);
}

} // namespace Korva::Audio::IO

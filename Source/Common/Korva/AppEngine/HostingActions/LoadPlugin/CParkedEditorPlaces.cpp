#include "Korva/AppEngine/HostingActions/LoadPlugin/CParkedEditorPlaces.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace Korva::AppEngine::HostingActions {
namespace {

using Clock = std::chrono::steady_clock;

// Far more than the cells of the skins open at once.
constexpr size_t kMostParked = 256;
// A skin loads again at once; an editor whose skin went for good (its
// plug-in deleted with it) is not opened by a later skin that happens to
// stand where the old one stood.
constexpr auto kLongestWait = std::chrono::seconds(5);

struct SParked
{
  CParkedEditorPlaces::SKey key;
  Core::C2DPoint place;
  Clock::time_point parkedAt;
};

std::vector<SParked>& Parked()
{
  static std::vector<SParked> parked;
  return parked;
}

void ForgetExpired()
{
  auto& parked = Parked();
  const Clock::time_point oldest = Clock::now() - kLongestWait;
  parked.erase(std::remove_if(parked.begin(), parked.end(), [oldest](const SParked& entry) { return entry.parkedAt < oldest; }),
               parked.end());
}

auto Find(const CParkedEditorPlaces::SKey& key)
{
  ForgetExpired();
  auto& parked = Parked();
  return std::find_if(parked.begin(), parked.end(), [&key](const SParked& entry) { return entry.key == key; });
}

} // namespace

void CParkedEditorPlaces::Park(const SKey& key, const Core::C2DPoint& place)
{
  auto& parked = Parked();
  if (auto found = Find(key); found != parked.end())
    parked.erase(found);
  if (parked.size() == kMostParked)
    parked.erase(parked.begin());
  parked.push_back({key, place, Clock::now()});
}

std::optional<Core::C2DPoint> CParkedEditorPlaces::Take(const SKey& key)
{
  auto& parked = Parked();
  const auto found = Find(key);
  if (found == parked.end())
    return std::nullopt;
  const Core::C2DPoint place = found->place;
  parked.erase(found);
  return place;
}

} // namespace Korva::AppEngine::HostingActions

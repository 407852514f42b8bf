#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"

#include <optional>
#include <string>

namespace Korva::AppEngine::HostingActions {

// The editors that were open when their skin went, each with the place it
// stood: a skin loaded again (a zoom reloads the skin and every action in
// it) opens them again there. An editor is known by the skin widget its
// window belonged to, its cell and the running plug-in it showed, so that
// only the same cell's action of the next skin over the same widget, still
// holding that plug-in, takes it, within seconds. Bounded: the oldest go
// first.
// Model thread (the GUI thread) only; no lock.
class CParkedEditorPlaces
{
public:
  struct SKey
  {
    const void* widget = nullptr;
    std::string cell;
    const void* plugin = nullptr;
    bool operator==(const SKey&) const = default;
  };

  static void Park(const SKey& key, const Core::C2DPoint& place);
  // The place parked under the key, taken out; none when none is.
  static std::optional<Core::C2DPoint> Take(const SKey& key);
};

} // namespace Korva::AppEngine::HostingActions

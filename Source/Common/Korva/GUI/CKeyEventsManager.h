#pragma once

#include "Korva/Core/Events/TArgEventProvider.h"
#include "Korva/GUI/IKeyEventFilter.h"

#include <map>

namespace Korva::GUI {

using CKeyEventProvider = Core::TArgEventProvider<const IKeyEvent&>;

// A widget's key filter chain: subscribers take a provider per filter (a null
// filter stands for every key) and add their listeners to it. Accepts answers
// whether anybody wants a key, Notify tells those who do. Providers left
// without listeners are deleted by the next walk. The walk order is the map's
// and is not defined. A listener may subscribe during a walk: the entries sit
// in an ordered map, whose insertions leave the walk's position valid (a hash
// map could rehash under it). Main thread only.
class CKeyEventsManager : public virtual IKeyEventFilter, public virtual Core::TIArgNotify<const IKeyEvent&>
{
public:
  CKeyEventsManager() = default;
  CKeyEventsManager(const CKeyEventsManager&) = delete;
  CKeyEventsManager& operator=(const CKeyEventsManager&) = delete;
  ~CKeyEventsManager() override;

  bool Accepts(const IKeyEvent& event) override;
  Core::TIArgEventProvider<const IKeyEvent&>& GetKeyEvent(IKeyEventFilter* filter);
  void Notify(const IKeyEvent& event) override;

private:
  using Entries = std::map<IKeyEventFilter*, CKeyEventProvider*>;

  // Deletes the entry's provider when it has no listener; answers whether it is live.
  static bool IsLive(const Entries::value_type& entry);
  static bool Wants(const Entries::value_type& entry, const IKeyEvent& event);

  Entries m_entries;
};

} // namespace Korva::GUI

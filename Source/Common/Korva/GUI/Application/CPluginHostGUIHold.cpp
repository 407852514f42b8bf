/*
 * Counts live holds across threads and has the connection closed when none is left.
 */
#include "Korva/GUI/Application/CPluginHostGUIHold.h"

#include "Korva/GUI/Application/PluginHostGUI.h"

namespace Korva::GUI {

std::atomic<int> CPluginHostGUIHold::s_count{0};

CPluginHostGUIHold::CPluginHostGUIHold()
{
  s_count.fetch_add(1, std::memory_order_acq_rel);
}

CPluginHostGUIHold::~CPluginHostGUIHold()
{
  // fetch_sub answers the count before subtracting, so 1 means the last.
  if (s_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
    CloseUnheldPluginHostGUI();
}

int CPluginHostGUIHold::GetCount()
{
  return s_count.load(std::memory_order_acquire);
}

} // namespace Korva::GUI

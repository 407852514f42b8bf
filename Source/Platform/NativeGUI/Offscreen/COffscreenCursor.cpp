#include "Platform/NativeGUI/Offscreen/COffscreenCursor.h"

#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"

#include <utility>

namespace Korva::Platform::NativeGUI {

COffscreenCursor::COffscreenCursor(COffscreenGUI& gui, int kind, std::string name)
    : m_gui(gui), m_kind(kind), m_name(std::move(name))
{
  m_gui.CountCursor(+1);
}

COffscreenCursor::~COffscreenCursor()
{
  m_gui.CountCursor(-1);
}

// The last reference frees the cursor; acquire-release orders every use
// made through the other references before the deletion.
void COffscreenCursor::Release()
{
  if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}
} // namespace Korva::Platform::NativeGUI

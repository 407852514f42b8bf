/*
 * Manages handles to a platform cursor: Clone adds a handle to the same counted block, and the
 * last handle to leave releases the cursor and frees the block.
 */
#include "Korva/GUI/Resources/CCursor.h"

#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Platform/NativeGUI/INativeCursor.h"

namespace Korva::GUI {

CCursor::CCursor(Platform::NativeGUI::INativeCursor* nativeCursor) : m_shared(new SShared{nativeCursor}) {}

CCursor::CCursor(SShared* shared) : m_shared(shared)
{
  m_shared->references.fetch_add(1, std::memory_order_seq_cst);
}

CCursor::~CCursor()
{
  Leave();
}

CCursor* CCursor::Create(int kind)
{
  Platform::NativeGUI::INativeCursor* nativeCursor = GetSystemCursor(kind);
  return nativeCursor != nullptr ? new CCursor(nativeCursor) : nullptr;
}

Platform::NativeGUI::INativeCursor* CCursor::GetNativeCursor() const
{
  return m_shared->nativeCursor;
}

ICursor* CCursor::Clone() const
{
  return new CCursor(m_shared);
}

// The thread that brings the count to 0 is the only one left with the data.
void CCursor::Leave()
{
  // fetch_sub returns the count before the subtraction, so 1 means this was the last handle.
  if (m_shared->references.fetch_sub(1, std::memory_order_seq_cst) != 1)
    return;
  if (m_shared->nativeCursor != nullptr)
    m_shared->nativeCursor->Release();
  delete m_shared;
}

void CCursor::SetNativeCursor(Platform::NativeGUI::INativeCursor* cursor)
{
  // Only this handle moves to a new block; its clones keep the old cursor.
  Leave();
  m_shared = new SShared{cursor};
}

} // namespace Korva::GUI

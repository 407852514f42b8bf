#pragma once

#include "Korva/Core/Values/IDirty.h"

namespace Korva::Core {

// A plain dirty flag, clear after construction; copies copy the flag. It
// fires no event.
class CDirty : public virtual IDirty
{
public:
  bool IsDirty() const override { return m_dirty; }
  void ClearDirty() override { m_dirty = false; }
  void SetDirty() override { m_dirty = true; }

private:
  bool m_dirty = false;
};

} // namespace Korva::Core

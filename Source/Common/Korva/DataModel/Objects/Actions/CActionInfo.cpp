#include "Korva/DataModel/Objects/Actions/CActionInfo.h"

namespace Korva::DataModel::Objects {
CActionInfo::~CActionInfo()
{
  SetGraphics(static_cast<Graphics::I2DGraphics*>(nullptr), CGraphicsDeleter{nullptr});
}

void CActionInfo::SetGraphics(Graphics::I2DGraphics* graphics, CGraphicsDeleter deleter)
{
  if (m_deleter != nullptr && m_graphics != nullptr && m_graphics != graphics)
    m_deleter(m_graphics);
  m_graphics = graphics;
  m_deleter = deleter;
}

void CActionInfo::CopyQuietlyBorrowingMetadata(const IConstObjectInfo& source)
{
  AssignNameAndDescription(source);
  // The change event is the base's own provider; attaching notifies, and the
  // copy must not notify on the source's thread.
  auto& changed = dynamic_cast<Core::CEventProvider&>(GetChangeEvent());
  changed.EnableNotifications(false);
  AttachMetadata(source.GetMetadata(), /*owned=*/false);
  changed.EnableNotifications(true);
}
} // namespace Korva::DataModel::Objects

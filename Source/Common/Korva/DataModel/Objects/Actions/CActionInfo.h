#pragma once

#include "Korva/DataModel/CObjectInfo.h"
#include "Korva/DataModel/Objects/Actions/IActionInfo.h"

#include <cstddef>

namespace Korva::DataModel::Objects {
// The info of an action: an object info and an optional icon, borrowed or
// owned. SetGraphics(graphics, owned) is a template so that the icon's type
// only needs to be complete where the icon is given.
class CActionInfo : public CObjectInfo, public virtual IActionInfo
{
public:
  CActionInfo() = default;
  CActionInfo(const char* name, const char* description) : CObjectInfo(name, description) {}
  template <class TGraphics>
  CActionInfo(const char* name, const char* description, TGraphics* graphics, bool owned)
      : CObjectInfo(name, description)
  {
    SetGraphics(graphics, owned);
  }
  CActionInfo(const char* name, const char* description, std::nullptr_t, bool) : CObjectInfo(name, description) {}
  CActionInfo(const CActionInfo&) = delete;
  CActionInfo& operator=(const CActionInfo&) = delete;
  ~CActionInfo() override;

  Graphics::I2DGraphics* GetGraphics() const override { return m_graphics; }
  // An owned icon is deleted unless it is the new one.
  void SetGraphics(Graphics::I2DGraphics* graphics, CGraphicsDeleter deleter) override;
  template <class TGraphics>
  void SetGraphics(TGraphics* graphics, bool owned)
  {
    SetGraphics(static_cast<Graphics::I2DGraphics*>(graphics), owned ? &DeleteGraphics<TGraphics> : nullptr);
  }
  // Drops the icon (deleting an owned one).
  void SetGraphics(std::nullptr_t, bool) { SetGraphics(static_cast<Graphics::I2DGraphics*>(nullptr), nullptr); }

  // Name and description of source, and its metadata itself (borrowed, not
  // cloned), without notifying: the copy of a proxy takes its source's state
  // on the source's thread and tells its listeners later on its own.
  void CopyQuietlyBorrowingMetadata(const IConstObjectInfo& source);
  void NotifyChanged() { NotifyChange(); }

private:
  template <class TGraphics>
  static void DeleteGraphics(Graphics::I2DGraphics* graphics)
  {
    delete static_cast<TGraphics*>(graphics);
  }

  Graphics::I2DGraphics* m_graphics = nullptr;
  CGraphicsDeleter m_deleter = nullptr; // set while the icon is owned
};
} // namespace Korva::DataModel::Objects

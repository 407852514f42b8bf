#pragma once

#include "Korva/DataModel/IConstObjectInfo.h"

namespace Korva::Graphics {
class I2DGraphics;
} // namespace Korva::Graphics

namespace Korva::DataModel::Objects {
// The description of an action: name, description, metadata and an optional
// icon. The icon's type belongs to the graphics layer above the model, so an
// owned icon is deleted through a deleter made where its type is complete.
class IConstActionInfo : public virtual IConstObjectInfo
{
public:
  // The icon, or null.
  virtual Graphics::I2DGraphics* GetGraphics() const = 0;
};

class IActionInfo : public virtual IConstActionInfo, public virtual IObjectInfo
{
public:
  using CGraphicsDeleter = void (*)(Graphics::I2DGraphics* graphics);
  // Stores the icon; a deleter makes it owned. Fires no change event.
  virtual void SetGraphics(Graphics::I2DGraphics* graphics, CGraphicsDeleter deleter) = 0;
};
} // namespace Korva::DataModel::Objects

#pragma once

#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::GUI::OpenGL {

// A 3-D object a viewer draws with OpenGL (the context current): Draw
// pushes the modelview matrix, places the object, draws it and its visible
// children and pops the matrix. The changed event tells of any change of
// its properties.
class I3DObject
{
public:
  virtual bool IsVisible() const = 0;
  virtual void Draw() = 0;
  virtual Core::IEventProvider& GetChangedEvent() = 0;
  virtual ~I3DObject() = default;
};

} // namespace Korva::GUI::OpenGL

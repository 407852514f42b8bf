#pragma once

#include "Korva/Core/Geometry/C2DSize.h"

namespace Korva::Core {
class IEventProvider;
} // namespace Korva::Core

namespace Korva::Audio::Plugin {

// The editor of a plug-in as a host places it: a size that may change, and a
// native view it opens into. Built-in plug-ins offer their skin editor
// through it, hosted ones their own editor.
class IPluginEditor
{
public:
  // 0 x 0 while there is no view.
  virtual Core::C2DSize GetSize() const = 0;
  virtual Core::IEventProvider& GetSizeChangedEvent() = 0;
  virtual ~IPluginEditor() = default;
  // True when the editor opened in parentView (false for a null parent).
  virtual bool Open(void* parentView) = 0;
  virtual void Close() = 0;
  virtual bool SetScaleFactor(double factor) = 0;
  // The host's periodic idle step.
  virtual void Idle() = 0;
};

} // namespace Korva::Audio::Plugin

#pragma once

#include "Korva/Core/Values/ICapture.h"
#include "Korva/Core/Values/IEnable.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Controls/IParamViewerConfig.h"

namespace Korva::DataModel::Controls {
// A widget's view of a parameter: its position (0..1) through the viewer
// configuration. The capture face is the widget's own gesture; the
// parameter's capture by anyone shows in GetParamCapture.
class IParamViewer : public virtual Core::IConstCapture, public virtual IParamViewerConfig
{
public:
  virtual IConstCaptureParam* GetParam() const = 0;
  virtual double GetPosition() const = 0;
  virtual Core::IConstCapture& GetParamCapture() = 0;
  // The value lies outside the info's range.
  virtual bool IsOutOfRange() const = 0;
  // The unclipped position lies in [0, 1] (the zoom window shows it).
  virtual bool IsInView() = 0;
  virtual Core::IEventProvider& GetPositionChangedEvent() = 0;
};

// A widget that changes a parameter: gestures, positions, reset, fine mode.
class IParamControl : public virtual IParamViewer, public virtual Core::ICapture, public virtual Core::IEnable
{
public:
  virtual void SetPosition(double position) = 0;
  virtual void ResetToDefault() = 0;
  virtual Core::ICapture& GetWritableParamCapture() = 0;
  virtual void SetFine(bool on) = 0;
  virtual bool IsFine() const = 0;
  virtual void SetFineFactor(int factor) = 0;
  virtual int GetFineFactor() const = 0;
  virtual ICaptureParam* GetControlledParam() const = 0;
  virtual double GetFixedFactor() const = 0;
};
} // namespace Korva::DataModel::Controls

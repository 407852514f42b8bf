#pragma once

#include "Korva/Core/Events/TIConnect.h"
#include "Korva/DataModel/Controls/TAxesViewer.h"

namespace Korva::DataModel::Controls {
// A curve graphic's view of a model curve y = f(x): screen positions through
// the x and y axis configurations, and its orientation.
class ICurveViewer : public virtual Core::IConstCapture
{
public:
  virtual void SetVerticalOrientation(bool vertical) = 0;
  virtual bool IsVerticalOrientation() const = 0;
  virtual const CParamViewerConfig& GetXConfig() const = 0;
  virtual CParamViewerConfig& GetXConfig() = 0;
  virtual const CParamViewerConfig& GetYConfig() const = 0;
  virtual CParamViewerConfig& GetYConfig() = 0;
  virtual IConstCaptureCurve* GetCurve() const = 0;
  // The y position of the curve at an x position.
  virtual double GetCurvePosition(bool clip, double xPosition) = 0;
  // GetCurvePosition at count x positions from first on, step added after
  // each: positions[k] for the k-th. The y mapping is set up once for all.
  virtual void GetCurvePositions(bool clip, double first, double step, int count, double* positions) = 0;
  virtual void RefreshPositionsCount() = 0;
  virtual Core::IEventProvider& GetChangedEvent() = 0;
  virtual Core::IEventProvider& GetAxesChangedEvent() = 0;
  virtual Core::IEventProvider& GetZoomChangedEvent() = 0;
};

class CCurveViewer : public TAxesViewer<IConstCaptureCurve, 2>,
                     public virtual ICurveViewer,
                     public virtual Core::TIConnect<IConstCaptureCurve>
{
  using Base = TAxesViewer<IConstCaptureCurve, 2>;

public:
  explicit CCurveViewer(IConstCaptureCurve* curve = nullptr) { ConnectCurve(curve); }
  ~CCurveViewer() override { ConnectCurve(nullptr); }

  void SetVerticalOrientation(bool vertical) override;
  bool IsVerticalOrientation() const override { return m_vertical; }
  const CParamViewerConfig& GetXConfig() const override { return Axis(0); }
  CParamViewerConfig& GetXConfig() override { return Axis(0); }
  const CParamViewerConfig& GetYConfig() const override { return Axis(1); }
  CParamViewerConfig& GetYConfig() override { return Axis(1); }
  IConstCaptureCurve* GetCurve() const override { return Object(); }
  // Without a curve, the y axis's default position, clipped.
  double GetCurvePosition(bool clip, double xPosition) override;
  void GetCurvePositions(bool clip, double first, double step, int count, double* positions) override;
  void RefreshPositionsCount() override { Base::RefreshPositionsCount(); }
  Core::IEventProvider& GetChangedEvent() override { return Base::GetChangedEvent(); }
  Core::IEventProvider& GetAxesChangedEvent() override { return Base::GetAxesChangedEvent(); }
  Core::IEventProvider& GetZoomChangedEvent() override { return Base::GetZoomChangedEvent(); }
  void Connect(IConstCaptureCurve& curve) override { ConnectCurve(&curve); }
  void Disconnect() override { ConnectCurve(nullptr); }
  // Null disconnects.
  void ConnectCurve(IConstCaptureCurve* curve);

private:
  bool m_vertical = false;
};
} // namespace Korva::DataModel::Controls

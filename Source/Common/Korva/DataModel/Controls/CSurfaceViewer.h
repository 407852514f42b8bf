#pragma once

#include "Korva/Core/Events/TIConnect.h"
#include "Korva/DataModel/Controls/TAxesViewer.h"

namespace Korva::DataModel::Controls {
// A surface graphic's view of a model surface z = f(x, y).
class ISurfaceViewer : public virtual Core::IConstCapture
{
public:
  virtual CParamViewerConfig& GetXConfig() = 0;
  virtual CParamViewerConfig& GetYConfig() = 0;
  virtual CParamViewerConfig& GetZConfig() = 0;
  // The z position of the surface at an (x, y) position; 0 without surface.
  virtual double GetSurfacePosition(bool clip, double xPosition, double yPosition) = 0;
  // The same at (x, y) values, the axes' mappings of the positions already
  // made: a grid maps each column and each row once instead of every cell.
  virtual double GetSurfacePositionAtValues(bool clip, double x, double y) = 0;
  // The z positions along a line of such a grid: positions[k] at (fixed,
  // values[k]), or at (values[k], fixed) when the values are x values.
  virtual void GetSurfaceLinePositions(bool clip, double fixed, const double* values, int count, bool valuesAreX,
                                       double* positions) = 0;
  virtual void RefreshPositionsCount() = 0;
  virtual Core::IEventProvider& GetChangedEvent() = 0;
  virtual Core::IEventProvider& GetAxesChangedEvent() = 0;
  virtual Core::IEventProvider& GetZoomChangedEvent() = 0;
  virtual IConstCaptureSurface* GetSurface() const = 0;
};

class CSurfaceViewer : public TAxesViewer<IConstCaptureSurface, 3>,
                       public virtual ISurfaceViewer,
                       public virtual Core::TIConnect<IConstCaptureSurface>
{
  using Base = TAxesViewer<IConstCaptureSurface, 3>;

public:
  explicit CSurfaceViewer(IConstCaptureSurface* surface = nullptr) { ConnectSurface(surface); }
  ~CSurfaceViewer() override { ConnectSurface(nullptr); }

  CParamViewerConfig& GetXConfig() override { return Axis(0); }
  CParamViewerConfig& GetYConfig() override { return Axis(1); }
  CParamViewerConfig& GetZConfig() override { return Axis(2); }
  double GetSurfacePosition(bool clip, double xPosition, double yPosition) override;
  double GetSurfacePositionAtValues(bool clip, double x, double y) override;
  void GetSurfaceLinePositions(bool clip, double fixed, const double* values, int count, bool valuesAreX,
                               double* positions) override;
  void RefreshPositionsCount() override { Base::RefreshPositionsCount(); }
  Core::IEventProvider& GetChangedEvent() override { return Base::GetChangedEvent(); }
  Core::IEventProvider& GetAxesChangedEvent() override { return Base::GetAxesChangedEvent(); }
  Core::IEventProvider& GetZoomChangedEvent() override { return Base::GetZoomChangedEvent(); }
  IConstCaptureSurface* GetSurface() const override { return Object(); }
  void Connect(IConstCaptureSurface& surface) override { ConnectSurface(&surface); }
  void Disconnect() override { ConnectSurface(nullptr); }
  void ConnectSurface(IConstCaptureSurface* surface);
};
} // namespace Korva::DataModel::Controls

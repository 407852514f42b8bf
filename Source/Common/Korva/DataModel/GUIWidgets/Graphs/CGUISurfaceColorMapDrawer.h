#pragma once

#include "Korva/DataModel/Controls/CSurfaceViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGraphGraphicsBase.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Graphics/Drawing/CHSVColorRange.h"

#include <memory>
#include <vector>

namespace Korva::DataModel::GUIWidgets {
// A surface z = f(x, y) as a colour plot: one cell per position (or per
// pixel and sample on a continuous axis) coloured from the low to the high
// colour by z, stretched over the area with bilinear filtering; x runs to
// the right and y upwards, or, in orientation 1, x upwards and y to the
// right. The cells are computed again only when the surface, its axes, the
// settings or the size changed; other redraws paint the cells kept. GUI
// thread only.
class CGUISurfaceColorMapDrawer : public CGraphGraphicsBase
{
public:
  // The most cells along an axis, whatever the skin's counts and rates.
  static constexpr int kMaxCells = 4096;
  static constexpr float kMaxSampleRate = 16;

  explicit CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& viewer);
  ~CGUISurfaceColorMapDrawer() override;

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint&) override { return true; }
  bool IsTransparent() override { return false; }

  // Each setter fires the settings event on a change and redraws.
  void SetLowColor(const Core::CColor& colour);
  void SetHighColor(const Core::CColor& colour);
  // Clamped to 0..kMaxSampleRate.
  void SetSampleRate(float rate);
  void SetAntiAlias(bool on);
  bool IsAntiAlias() const { return m_antiAlias; }
  void SetOrientation(int orientation);
  bool SetOpacity(double opacity) override;
  Core::IEventProvider& GetSettingsChangedEvent() { return m_settingsChanged; }
  double GetXExtraPixels() const { return (m_viewer.GetXConfig().GetZoom() - 1) * GetSize().width; }
  double GetYExtraPixels() const { return (m_viewer.GetYConfig().GetZoom() - 1) * GetSize().height; }

private:
  int CellsAlong(Controls::CParamViewerConfig& config, int pixels) const;
  static void MapPositions(Controls::CParamViewerConfig& axis, int count, std::vector<double>& values);
  void UpdateCells(int columns, int rows);
  void SettingsChanged();
  void OnSurfaceChanged();

  Controls::ISurfaceViewer& m_viewer;
  Core::CColor m_low;
  Core::CColor m_high{255, 255, 255};
  Core::CEventProvider m_settingsChanged;
  float m_sampleRate = 1.0f;
  bool m_antiAlias = false;
  std::unique_ptr<Graphics::CDIBBitmap> m_bitmap;
  Core::C2DSize m_cells; // filled by the last update
  // The axis values of the last update's columns and rows; they grow as
  // needed and keep their room.
  std::vector<double> m_columnValues;
  std::vector<double> m_rowValues;
  std::vector<double> m_columnZ; // one column's z positions
  Graphics::CHSVColorRange m_range;
  int m_orientation = 0;
  bool m_stale = true; // the cells no longer show the surface
  Core::TCommand<CGUISurfaceColorMapDrawer> m_surfaceChanged{this, &CGUISurfaceColorMapDrawer::OnSurfaceChanged};
};
} // namespace Korva::DataModel::GUIWidgets

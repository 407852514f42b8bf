#pragma once

#include "Korva/DataModel/Controls/CParamViewerConfig.h"
#include "Korva/GUI/OpenGL/C3DObjectBase.h"

namespace Korva::DataModel::GUIWidgets {
// Three grid planes through the point of the three axes' default values,
// with a line at every step of each axis counted from its default. GUI
// thread only.
class C3DGrid : public GUI::OpenGL::C3DObjectBase
{
public:
  static constexpr int kMaxPositions = 1024;
  static constexpr int kContinuousPositions = 11;

  C3DGrid();
  ~C3DGrid() override;

  // For binding each axis to a parameter description.
  Controls::CParamViewerConfig& GetXConfig() { return m_x; }
  Controls::CParamViewerConfig& GetYConfig() { return m_y; }
  Controls::CParamViewerConfig& GetZConfig() { return m_z; }

protected:
  void DrawContent() override;

private:
  Controls::CParamViewerConfig m_x;
  Controls::CParamViewerConfig m_y;
  Controls::CParamViewerConfig m_z;
};
} // namespace Korva::DataModel::GUIWidgets

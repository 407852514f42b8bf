#pragma once

#include "Korva/Core/Values/CCapture.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/OpenGL/COpenGLWidgetBase.h"
#include "Korva/GUI/OpenGL/OpenGLViewMath.h"

namespace Korva::GUI::OpenGL {

// A 3-D view whose camera the user moves: a drag turns the scene like a
// trackball, a Ctrl-drag (or a drag with both buttons) moves it with the
// mouse, the wheel brings it nearer or farther (between z = 0 and -10,
// 0.3 a step, 0.03 with Shift), a right click goes back home. Each gesture
// is one capture, so bound model values record one undo step per gesture.
// Setters take degrees; a changed value redraws and notifies its event.
// All mouse maths is in backing pixels. GUI thread only.
class COpenGLWidget : public COpenGLWidgetBase
{
public:
  COpenGLWidget();

  void SetTranslationX(float value) { SetTranslation(0, value); }
  void SetTranslationY(float value) { SetTranslation(1, value); }
  void SetTranslationZ(float value) { SetTranslation(2, value); }
  float GetTranslationX() const { return m_translation[0]; }
  float GetTranslationY() const { return m_translation[1]; }
  float GetTranslationZ() const { return m_translation[2]; }
  Core::IEventProvider& GetTranslationXChangedEvent() { return m_events[0]; }
  Core::IEventProvider& GetTranslationYChangedEvent() { return m_events[1]; }
  Core::IEventProvider& GetTranslationZChangedEvent() { return m_events[2]; }
  void SetRotationX(float degrees) { SetRotation(0, degrees); }
  void SetRotationY(float degrees) { SetRotation(1, degrees); }
  void SetRotationZ(float degrees) { SetRotation(2, degrees); }
  float GetRotationX() const;
  float GetRotationY() const;
  float GetRotationZ() const;
  Core::IEventProvider& GetRotationXChangedEvent() { return m_events[3]; }
  Core::IEventProvider& GetRotationYChangedEvent() { return m_events[4]; }
  Core::IEventProvider& GetRotationZChangedEvent() { return m_events[5]; }
  void SetRatioX(float value) { SetRatio(0, value); }
  void SetRatioY(float value) { SetRatio(1, value); }
  void SetRatioZ(float value) { SetRatio(2, value); }
  void SetHomeTranslationX(float value) { m_homeTranslation[0] = value; }
  void SetHomeTranslationY(float value) { m_homeTranslation[1] = value; }
  void SetHomeTranslationZ(float value) { m_homeTranslation[2] = value; }
  void SetHomeRotationX(float degrees);
  void SetHomeRotationY(float degrees);
  void SetHomeRotationZ(float degrees);
  void ResetView();
  Core::IConstCapture& GetCapture() { return m_capture; }
  // The same capture for what shares it (the view point's model objects).
  Core::ICapture& GetSharedCapture() { return m_capture; }
  // The rotation in radians as PaintGL applies it.
  ViewMath::SAngles GetRotation() const { return {m_rotation[0], m_rotation[1], m_rotation[2]}; }
  // The projection and viewport the view draws with at its pixel size.
  ViewMath::CMatrix GetProjection() const;
  std::array<int, 4> GetViewport() const;

  void InitGL(int width, int height) override;
  void PaintGL() override;
  // The scene, drawn with the view's transform applied; by default two
  // coloured shapes for tests.
  virtual void DrawScene();

  IMouseTarget& GetMouseTarget() override { return m_mouse; }

private:
  void SetTranslation(int axis, float value);
  void SetRotation(int axis, float degrees);
  void SetRatio(int axis, float value);
  void Pan(const Core::C2DPoint& from, const Core::C2DPoint& to);
  void Rotate(const Core::C2DPoint& from, const Core::C2DPoint& to);
  Core::C2DPoint InPixels(const Core::C2DPoint& point) const;

  class CViewMouse : public CMouseTarget
  {
  public:
    explicit CViewMouse(COpenGLWidget& view) : m_view(view) {}
    void OnLeftButtonDown(const IMouseEvent& event) override;
    void OnLeftButtonUp(const IMouseEvent& event) override;
    void OnRightButtonDown(const IMouseEvent& event) override;
    bool OnDragDetect(const IMouseEvent& event) override;
    void OnMouseWheel(const IMouseWheelEvent& event) override;

  private:
    COpenGLWidget& m_view;
    bool m_dragging = false;
    Core::C2DPoint m_last;
  };

  float m_translation[3] = {0, 0, 0};
  float m_homeTranslation[3] = {0, 0, 0};
  float m_ratio[3] = {1, 1, 1};
  float m_rotation[3] = {0, 0, 0};
  float m_homeRotation[3] = {0, 0, 0};
  CViewMouse m_mouse{*this};
  Core::CEventProvider m_events[6];
  Core::CCapture m_capture;
};

} // namespace Korva::GUI::OpenGL

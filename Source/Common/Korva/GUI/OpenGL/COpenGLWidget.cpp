/*
 * Shows a scene in perspective and lets the mouse pan, turn and zoom it. The mouse handler
 * converts pointer positions to backing pixels and calls Pan, Rotate, SetTranslation or ResetView;
 * these store the new state, invalidate the view and then notify, and PaintGL builds the modelview
 * matrix from that state. Rotations are kept in radians, while the single-axis accessors speak
 * degrees. In m_events the translations take slots 0 to 2 and the rotations 3 to 5. Pan and Rotate
 * work from GetProjection and GetViewport, which must match what InitGL gives OpenGL, or the scene
 * slips away from the pointer.
 */
#include "Korva/GUI/OpenGL/COpenGLWidget.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace Korva::GUI::OpenGL {
namespace VM = ViewMath;
namespace {
constexpr float kRadiansPerDegree = 0.017453292519943295f;
constexpr float kDegreesPerRadian = 180 * 0.3183098861837907f;

// The matrix glRotatef makes.
VM::CMatrix AxisRotation(double degrees, const VM::SVector& axis)
{
  const double radians = degrees * 0.017453292519943295;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  const double t = 1 - c;
  VM::CMatrix m = VM::Identity();
  // Filled column by column, as OpenGL stores matrices. The axis must have unit length, since
  // nothing here normalises it. For 90 degrees about z, c is 0 and s and t are 1, so m[1] becomes
  // 1 and m[4] becomes -1: the x axis turns onto y.
  m[0] = static_cast<float>(t * axis.x * axis.x + c);
  m[1] = static_cast<float>(t * axis.x * axis.y + s * axis.z);
  m[2] = static_cast<float>(t * axis.x * axis.z - s * axis.y);
  m[4] = static_cast<float>(t * axis.x * axis.y - s * axis.z);
  m[5] = static_cast<float>(t * axis.y * axis.y + c);
  m[6] = static_cast<float>(t * axis.y * axis.z + s * axis.x);
  m[8] = static_cast<float>(t * axis.x * axis.z + s * axis.y);
  m[9] = static_cast<float>(t * axis.y * axis.z - s * axis.x);
  m[10] = static_cast<float>(t * axis.z * axis.z + c);
  return m;
}
} // namespace

COpenGLWidget::COpenGLWidget() = default;

float COpenGLWidget::GetRotationX() const
{
  return m_rotation[0] * kDegreesPerRadian;
}

float COpenGLWidget::GetRotationY() const
{
  return m_rotation[1] * kDegreesPerRadian;
}

float COpenGLWidget::GetRotationZ() const
{
  return m_rotation[2] * kDegreesPerRadian;
}

void COpenGLWidget::SetHomeRotationX(float degrees)
{
  m_homeRotation[0] = degrees * kRadiansPerDegree;
}

void COpenGLWidget::SetHomeRotationY(float degrees)
{
  m_homeRotation[1] = degrees * kRadiansPerDegree;
}

void COpenGLWidget::SetHomeRotationZ(float degrees)
{
  m_homeRotation[2] = degrees * kRadiansPerDegree;
}

void COpenGLWidget::SetTranslation(int axis, float value)
{
  if (value == m_translation[axis])
    return;
  m_translation[axis] = value;
  Invalidate();
  m_events[axis].Notify();
}

void COpenGLWidget::SetRotation(int axis, float degrees)
{
  const float radians = degrees * kRadiansPerDegree;
  if (radians == m_rotation[axis])
    return;
  m_rotation[axis] = radians;
  Invalidate();
  m_events[3 + axis].Notify();
}

void COpenGLWidget::SetRatio(int axis, float value)
{
  if (value == m_ratio[axis])
    return;
  m_ratio[axis] = value;
  Invalidate();
}

void COpenGLWidget::ResetView()
{
  for (int axis = 0; axis < 3; ++axis)
  {
    m_translation[axis] = m_homeTranslation[axis];
    m_rotation[axis] = m_homeRotation[axis];
  }
  // Both groups are complete before the first event, so a listener reads the whole home view and
  // not a mix of old and new axes.
  Invalidate();
  for (Core::CEventProvider& event : m_events)
    event.Notify();
}

VM::CMatrix COpenGLWidget::GetProjection() const
{
  const int width = std::max(1, GetPixelWidth());
  const int height = std::max(1, GetPixelHeight());
  // The floor of 1 avoids a division by zero in a view without size, and the cast keeps the
  // fraction: 800 by 600 gives 1.33, not 1.
  return VM::Perspective(static_cast<double>(width) / height);
}

std::array<int, 4> COpenGLWidget::GetViewport() const
{
  return {0, 0, std::max(1, GetPixelWidth()), std::max(1, GetPixelHeight())};
}

void COpenGLWidget::InitGL(int width, int height)
{
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(VM::Perspective(static_cast<double>(width) / std::max(1, height)).data());
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClearColor(0, 0, 0, 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glShadeModel(GL_SMOOTH);
}

void COpenGLWidget::PaintGL()
{
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // OpenGL applies these to a vertex in reverse: scaled, then rotated, then translated. The scene
  // therefore turns about its own origin wherever it has been panned.
  glTranslatef(m_translation[0], m_translation[1], m_translation[2]);
  glMultMatrixf(VM::RotationMatrix(GetRotation()).data());
  glScalef(m_ratio[0], m_ratio[1], m_ratio[2]);
  DrawScene();
  glPopMatrix();
}

void COpenGLWidget::DrawScene()
{
  // The scene of a view that does not override this: a pyramid without a base at x -1.5 and a
  // square at -1.5 + 3 = 1.5. The shifts are not undone here, as PaintGL pops the matrix.
  glTranslatef(-1.5f, 0.0f, 0.0f);
  glBegin(GL_TRIANGLES);
  const float faces[4][3][3] = {
      {{0, 1, 0}, {-1, -1, 1}, {1, -1, 1}},
      {{0, 1, 0}, {1, -1, 1}, {1, -1, -1}},
      {{0, 1, 0}, {1, -1, -1}, {-1, -1, -1}},
      {{0, 1, 0}, {-1, -1, -1}, {-1, -1, 1}},
  };
  const float colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const auto& face : faces)
    for (int corner = 0; corner < 3; ++corner)
    {
      glColor3fv(colours[corner]);
      glVertex3fv(face[corner]);
    }
  glEnd();
  glTranslatef(3.0f, 0.0f, 0.0f);
  glColor3f(0.5f, 0.5f, 1.0f);
  glBegin(GL_QUADS);
  glVertex3f(-1, 1, 0);
  glVertex3f(1, 1, 0);
  glVertex3f(1, -1, 0);
  glVertex3f(-1, -1, 0);
  glEnd();
}

Core::C2DPoint COpenGLWidget::InPixels(const Core::C2DPoint& point) const
{
  const double scale = GetNativeView() != nullptr ? GetNativeView()->GetBackingScaleFactor() : 1.0;
  // Halves round away from zero: at a scale of 1.5, x 101 becomes 151.5 and then 152.
  return Core::C2DPoint(static_cast<int>(std::lround(point.x * scale)),
                        static_cast<int>(std::lround(point.y * scale)));
}

// The scene follows the mouse on the plane of its origin.
void COpenGLWidget::Pan(const Core::C2DPoint& from, const Core::C2DPoint& to)
{
  const VM::CMatrix projection = GetProjection();
  const std::array<int, 4> viewport = GetViewport();
  // Both points are taken at the scene's present depth, so the distance found there is the one
  // that keeps the scene under the pointer at any zoom.
  const VM::SVector last = VM::UnprojectToPlane(from.x, from.y, m_translation[2], projection, viewport);
  const VM::SVector now = VM::UnprojectToPlane(to.x, to.y, m_translation[2], projection, viewport);
  SetTranslation(0, static_cast<float>(m_translation[0] + (now.x - last.x)));
  // Subtracted the other way round from x, because pointer rows grow downwards and the scene's y
  // grows upwards.
  SetTranslation(1, static_cast<float>(m_translation[1] + (last.y - now.y)));
}

// A trackball around the scene's origin as projected on the view.
void COpenGLWidget::Rotate(const Core::C2DPoint& from, const Core::C2DPoint& to)
{
  GLdouble model[16];
  GLdouble project[16];
  const VM::CMatrix projection = GetProjection();
  const VM::CMatrix identity = VM::Identity();
  for (int i = 0; i < 16; ++i)
  {
    model[i] = identity[static_cast<size_t>(i)];
    project[i] = projection[static_cast<size_t>(i)];
  }
  const std::array<int, 4> viewport = GetViewport();
  const GLint view[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
  GLdouble wx = 0, wy = 0, wz = 0;
  // The translation itself is the point to project, so the model matrix stays the identity.
  gluProject(m_translation[0], m_translation[1], m_translation[2], model, project, view, &wx, &wy, &wz);
  const double width = viewport[2];
  const double height = viewport[3];
  const double cx = wx;
  // gluProject counts rows from the bottom, the pointer from the top: with a height of 600, wy 200
  // becomes 400.
  const double cy = height - wy;
  const VM::SVector last = VM::TrackballVector(from.x, from.y, cx, cy, width, height);
  const VM::SVector now = VM::TrackballVector(to.x, to.y, cx, cy, width, height);
  double degrees = 0;
  VM::SVector axis;
  if (!VM::RotationBetween(last, now, degrees, axis))
    return;
  // The new turn stands on the left, so it acts after the present rotation and about the view's
  // axes; swapped, it would follow the axes of the already turned scene.
  const VM::CMatrix turned = VM::Multiply(AxisRotation(degrees, axis), VM::RotationMatrix(GetRotation()));
  const VM::SAngles angles = VM::AnglesOfMatrix(turned);
  // Stored directly, as three SetRotation calls would notify listeners while only some of the
  // angles were new.
  m_rotation[0] = angles.x;
  m_rotation[1] = angles.y;
  m_rotation[2] = angles.z;
  Invalidate();
  m_events[3].Notify();
  m_events[4].Notify();
  m_events[5].Notify();
}

void COpenGLWidget::CViewMouse::OnLeftButtonDown(const IMouseEvent& event)
{
  m_view.m_capture.BeginCapture();
  m_last = m_view.InPixels(event.GetPosition());
  m_dragging = true;
}

void COpenGLWidget::CViewMouse::OnLeftButtonUp(const IMouseEvent&)
{
  m_dragging = false;
  m_view.m_capture.EndCapture();
}

void COpenGLWidget::CViewMouse::OnRightButtonDown(const IMouseEvent&)
{
  m_view.m_capture.BeginCapture();
  m_view.ResetView();
  m_view.m_capture.EndCapture();
}

bool COpenGLWidget::CViewMouse::OnDragDetect(const IMouseEvent& event)
{
  if (!m_dragging)
    return true;
  const Core::C2DPoint now = m_view.InPixels(event.GetPosition());
  if (m_view.GetPixelWidth() >= 2 && m_view.GetPixelHeight() >= 2)
  {
    const bool pan = event.IsModifierDown(Keys::kModifierCtrl) || (event.IsButtonDown(0) && event.IsButtonDown(1));
    pan ? m_view.Pan(m_last, now) : m_view.Rotate(m_last, now);
  }
  // Moves on even when the view is too small to act, so the scene does not jump by the skipped
  // distance once it grows.
  m_last = now;
  return true;
}

void COpenGLWidget::CViewMouse::OnMouseWheel(const IMouseWheelEvent& event)
{
  m_view.m_capture.BeginCapture();
  const float step = event.IsModifierDown(Keys::kModifierShift) ? 0.03f : 0.3f;
  // Depth stays within -10 to 0. From -5, a delta of 1 moves it to -5.3, or to -5.03 with Shift
  // held; at a limit the value is unchanged and SetTranslation neither redraws nor notifies.
  const float z = std::clamp(m_view.m_translation[2] - static_cast<float>(event.GetDelta()) * step, -10.0f, 0.0f);
  m_view.SetTranslation(2, z);
  m_view.m_capture.EndCapture();
}

} // namespace Korva::GUI::OpenGL

/*
 * Wraps an input event so that a receiver sees it at another origin, or sees a touch as a mouse
 * event. A wrapper copies nothing from its source: it holds a reference, forwards the queries and
 * changes just the position and, for a touch posing as a mouse, the buttons. The maker sets the
 * offset, and the button flags where there are any, before passing the wrapper on.
 */
#pragma once

#include "Korva/Core/Geometry/C2DVector.h"
#include "Korva/GUI/InputTargets.h"

namespace Korva::GUI::Private {

// A mouse event presented at another origin. The source must outlive it.
class CTranslatedMouseEvent : public virtual IMouseEvent
{
public:
  explicit CTranslatedMouseEvent(const IMouseEvent& source) : m_source(source) {}
  // Replaces the offset rather than adding to it, so one wrapper can be aimed at several receivers
  // in turn.
  void SetOffset(const Core::C2DVector& offset) { m_offset = offset; }

  INativeEvent* GetNativeEvent() const override { return m_source.GetNativeEvent(); }
  Core::C2DPoint GetPosition() const override;
  bool IsModifierDown(int modifier) const override { return m_source.IsModifierDown(modifier); }
  bool IsButtonDown(int button) const override { return m_source.IsButtonDown(button); }
  bool IsAnyButtonDown() const override { return m_source.IsAnyButtonDown(); }

private:
  Core::C2DVector m_offset;
  const IMouseEvent& m_source;
};

// The touch counterpart of the class above, with the same lifetime rule: the source is held by
// reference and must outlive the wrapper.
class CTranslatedMultiTouchEvent : public virtual IMultiTouchEvent
{
public:
  explicit CTranslatedMultiTouchEvent(const IMultiTouchEvent& source) : m_source(source) {}
  void SetOffset(const Core::C2DVector& offset) { m_offset = offset; }

  INativeEvent* GetNativeEvent() const override { return m_source.GetNativeEvent(); }
  Core::C2DPoint GetPosition() const override;
  bool IsModifierDown(int modifier) const override { return m_source.IsModifierDown(modifier); }
  double GetPressure() const override { return m_source.GetPressure(); }
  int64_t GetTouchId() const override { return m_source.GetTouchId(); }

private:
  Core::C2DVector m_offset;
  const IMultiTouchEvent& m_source;
};

// A touch seen as a mouse event with the left or right button flag set.
class CMultiTouchToMouseEvent : public virtual IMouseEvent
{
public:
  explicit CMultiTouchToMouseEvent(const IMultiTouchEvent& source) : m_source(source) {}
  void SetOffset(const Core::C2DVector& offset) { m_offset = offset; }
  void SetLeftButton(bool down) { m_left = down; }
  void SetRightButton(bool down) { m_right = down; }

  INativeEvent* GetNativeEvent() const override { return m_source.GetNativeEvent(); }
  Core::C2DPoint GetPosition() const override;
  bool IsModifierDown(int modifier) const override { return m_source.IsModifierDown(modifier); }
  bool IsButtonDown(int button) const override;
  // Has to agree with IsButtonDown, so it reads the same two flags.
  bool IsAnyButtonDown() const override { return m_left || m_right; }

private:
  Core::C2DVector m_offset;
  // Both flags start up, so until a setter is called the touch looks like a pointer moving with no
  // button held.
  bool m_left = false;
  bool m_right = false;
  const IMultiTouchEvent& m_source;
};

} // namespace Korva::GUI::Private

#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/GUI/InputTargets.h"

#include <cstdint>

namespace Korva::GUI {

class CMouseTarget;

// Follows one touch at a time and sends its owner, through the owner's own
// overrides: enter and left press at the start, a move and the drag question
// for each movement, left release, left click and leave at the end. Touches
// of other ids while one is tracked are ignored.
class CTouchToMouseTranslator : public virtual IMultiTouchTarget
{
public:
  explicit CTouchToMouseTranslator(CMouseTarget& owner) : m_owner(owner) {}

  void OnTouchBegan(const IMultiTouchEvent& event) override;
  bool OnTouchMoved(const IMultiTouchEvent& event) override;
  void OnTouchEnded(const IMultiTouchEvent& event) override;
  void OnTouchCancelled(const IMultiTouchBaseEvent& event) override;

  void SetTouchOption(bool option) { m_touchOption = option; }
  bool GetTouchOption() const { return m_touchOption; }

private:
  bool IsTracked(const IMultiTouchBaseEvent& event) const { return m_tracking && event.GetTouchId() == m_touchId; }

  bool m_touchOption = true;
  Core::C2DPoint m_startPosition;
  bool m_tracking = false;
  int64_t m_touchId = 0;
  CMouseTarget& m_owner;
};

} // namespace Korva::GUI

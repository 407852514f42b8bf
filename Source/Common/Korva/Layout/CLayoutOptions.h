#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Layout/ILayoutOptions.h"

namespace Korva::Layout {

// The options of one child. Every setter notifies the changed event only when
// the value changes; the container listens and re-lays itself out. A flex that
// is negative or not finite is stored as 0, a relative size that is not finite
// as "none" (-1), so that no weight can reach the layout arithmetic unchecked.
class CLayoutOptions : public virtual ILayoutOptions
{
public:
  CLayoutOptions() = default;
  // Copies the values; the copy has an event of its own.
  CLayoutOptions(const CLayoutOptions& other);
  CLayoutOptions& operator=(const CLayoutOptions&) = delete;

  void SetVAlign(Core::Align::EVAlign align) override;
  void SetHAlign(Core::Align::EHAlign align) override;
  void SetHPosition(int position) override;
  void SetVPosition(int position) override;
  void SetRelativeWidth(double fraction) override;
  void SetRelativeHeight(double fraction) override;
  void SetFlex(double flex) override;
  Core::Align::EVAlign GetVAlign() const override { return m_vAlign; }
  Core::Align::EHAlign GetHAlign() const override { return m_hAlign; }
  int GetHPosition() const override { return m_hPosition; }
  int GetVPosition() const override { return m_vPosition; }
  double GetRelativeWidth() const override { return m_relativeWidth; }
  double GetRelativeHeight() const override { return m_relativeHeight; }
  double GetFlex() const override { return m_flex; }
  Core::IEventProvider& GetChangedEvent() override { return m_changedEvent; }

  bool HasHPosition() const { return m_hasHPosition; }
  bool HasVPosition() const { return m_hasVPosition; }

private:
  void SetDouble(double& field, double given, double sanitized);

  Core::Align::EHAlign m_hAlign = Core::Align::kHAlignCenter;
  Core::Align::EVAlign m_vAlign = Core::Align::kVAlignCenter;
  int m_hPosition = 0;
  int m_vPosition = 0;
  bool m_hasHPosition = false;
  bool m_hasVPosition = false;
  double m_relativeWidth = -1.0;
  double m_relativeHeight = -1.0;
  double m_flex = 0.0;
  Core::CEventProvider m_changedEvent;
};

} // namespace Korva::Layout

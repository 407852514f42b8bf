#pragma once

#include "Korva/Containers/IIterator.h"

namespace Korva::GUI {
class IWidget;

// The child widgets of a system widget: the subviews of its view that
// belong to a widget, in z-order, back to front (views of no widget are
// passed over). It reads the live subview list. GUI thread only.
class CWidgetIterator : public virtual Containers::IIterator<IWidget>
{
public:
  explicit CWidgetIterator(const IWidget& parent) : m_parent(parent) {}

  bool IsDone() const override { return m_current == nullptr; }
  void Close() override;
  void Start() override;
  void Next() override;
  // The walk backwards.
  void Last();
  void Previous();
  const IWidget* GetCurrent() const override { return m_current; }
  IWidget* GetCurrent() override { return m_current; }

private:
  // From index in the step direction to the first subview with a widget.
  void Seek(int index, int step);

  const IWidget& m_parent;
  int m_index = -1;
  IWidget* m_current = nullptr;
};

} // namespace Korva::GUI

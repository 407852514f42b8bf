/*
 * Gives derived cells one shared state: the size and position, the dirty marks that say they are
 * out of date, and the flags that decide how far a change travels. Callers change it through the
 * public setters, while an Arrange in a derived class records its result through protected helpers
 * such as StoreOrigin and SetPositionAndClear. The parent group and the options come in through
 * SetParent as plain pointers, and Detach gives them up.
 */
#pragma once

#include "Korva/Core/Values/CDirty.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Layout/CLayoutOptions.h"
#include "Korva/Layout/ILayoutCell.h"

namespace Korva::Layout {

// What every cell shares: size with its bounds, position, scaling, display and
// the invalidate/activate protocol. An inactive cell only marks itself dirty;
// once active, a change re-lays out the smallest subtree it reaches: a cell
// whose size stays the same re-arranges only itself.
class CLayoutCell : public virtual ILayoutCell
{
public:
  // One child entry of a container.
  struct CLayoutElement
  {
    CLayoutElement(ILayoutCell* child, const CLayoutOptions& options, int owned)
      : cell(child), options(options), owned(owned)
    {
    }
    ILayoutCell* cell;
    CLayoutOptions options;
    // With the value 1 the table deletes the cell together with its entry; with other values the
    // cell outlives it.
    int owned;
  };

  CLayoutCell();
  // A copy would point to the same parent and the same options entry without being a child there.
  CLayoutCell(const CLayoutCell&) = delete;
  CLayoutCell& operator=(const CLayoutCell&) = delete;
  ~CLayoutCell() override = default;

  Core::C2DSize GetSize() const override { return m_size; }
  Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChangedEvent; }
  void SetSize(const Core::C2DSize& size) override;
  void Layout(const Core::C2DDoublePoint& origin) override;
  void UpdateLayout() override;
  void UpdateShown(bool parentShown) override;
  ILayoutCell* GetParent() const override;
  void SetParent(IGroupLayoutCell* parent, ILayoutOptions* options) override;
  void Detach() override;
  void SetDisplayed(bool displayed) override;
  bool IsDisplayed() const override { return m_displayed; }
  bool IsDisplayedInHierarchy() const override;
  void SetScaling(double scaling) override;
  double GetScaling() const override { return m_scaling; }
  double GetAbsoluteScaling() const override;
  void SetActive(bool active, bool layoutNow) override;
  bool IsActive() const override { return m_active; }
  void InvalidateLayout() override;
  bool EnableNotifications(bool enable) override;
  void BeginLayoutChange() override;
  void EndLayoutChange() override;
  Core::C2DPoint GetPosition() const override { return m_position; }
  Core::IEventProvider& GetPositionChangedEvent() override { return m_positionChangedEvent; }
  void SetFixedSize(const Core::C2DSize& size) override;
  void SetFixedHeight(const Core::C2DSize& size) override;
  void SetFixedWidth(const Core::C2DSize& size) override;
  void SetMaxSize(const Core::C2DSize& size) override;
  Core::C2DSize GetMaxSize() const override { return m_maxSize; }
  void SetMinSize(const Core::C2DSize& size) override;
  Core::C2DSize GetMinSize() const override { return m_minSize; }
  Core::C2DVector GetOffset() const override { return m_offset; }
  void SetOffset(const Core::C2DVector& offset) override;

  virtual void RequestRelayout();
  virtual void Reposition();

  // The size a cell occupies in its parent: its size times its scaling.
  static Core::C2DSize GetScaledCellSize(const ILayoutCell* cell);
  // The inverse of GetScaledCellSize: at a scaling of 2, a cell that is to occupy 100 gets a size
  // of 50. Fixed sides and bounds still apply, as it goes through SetSize.
  static void SetScaledCellSize(ILayoutCell* cell, const Core::C2DSize& scaled);

  const Core::C2DDoublePoint& GetOrigin() const { return m_origin; }
  ILayoutOptions* GetOwnOptions() const { return m_ownOptions; }
  bool IsLayoutDirty() const { return m_layoutDirty.IsDirty(); }

protected:
  void SetPositionAndClear(const Core::C2DPoint& position);
  void StoreOrigin(const Core::C2DDoublePoint& origin) { m_origin = origin; }
  void ClearLayoutDirty() { m_layoutDirty.ClearDirty(); }
  void MarkLayoutDirty() { m_layoutDirty.SetDirty(); }
  IGroupLayoutCell* GetParentGroup() const { return m_parent; }
  bool IsFixedWidth() const { return m_fixedWidth; }
  bool IsFixedHeight() const { return m_fixedHeight; }
  Core::C2DSize ClampedToBounds(Core::C2DSize size) const;
  // Stores the size without notifying: used for sizes the cell takes over
  // without a layout of its own.
  void StoreSizeQuietly(const Core::C2DSize& size) { m_size = size; }

private:
  // Repeats Arrange with the stored origin and position, for changes that do not move the cell
  // within its parent.
  void ArrangeInPlace();
  void FixSide(bool height, const Core::C2DSize& size);
  void ResumeAfterChange();

  Core::CDirty m_layoutDirty;
  Core::CDirty m_positionDirty;
  Core::C2DVector m_offset;
  // Kept from the last arrangement so that UpdateLayout can lay the cell out again at the same
  // place.
  Core::C2DDoublePoint m_origin;
  Core::C2DPoint m_position;
  Core::C2DSize m_size;
  // Size and position at the moment notifications were turned off, compared when they are turned
  // on again.
  Core::C2DPoint m_savedPosition;
  Core::C2DSize m_savedSize;
  Core::CEventProvider m_sizeChangedEvent;
  Core::CEventProvider m_positionChangedEvent;
  bool m_notificationsEnabled = true;
  bool m_active = false;
  // The active state to restore when the outermost layout change ends; valid only while
  // m_changeNesting is above 0.
  bool m_savedActive = false;
  int m_changeNesting = 0;
  bool m_displayed = true;
  // This flag and m_scalingChanged record changes that a comparison of sizes would miss;
  // InvalidateLayout reads and then clears both.
  bool m_displayChanged = false;
  bool m_scalingChanged = false;
  double m_scaling = 1.0;
  IGroupLayoutCell* m_parent = nullptr;
  // Not owned: a container passes the address of the options inside its child entry, so the
  // pointer must be reset before that entry goes away.
  ILayoutOptions* m_ownOptions = nullptr;
  bool m_fixedWidth = false;
  bool m_fixedHeight = false;
  // Set when a fixed size was changed while the cell was inactive, so the parent still hears of it
  // later.
  bool m_relayoutPending = false;
  // A value of -1 means no bound on that side.
  Core::C2DSize m_maxSize{-1, -1};
  Core::C2DSize m_minSize{-1, -1};

};

} // namespace Korva::Layout

/*
 * Declares the contract of a container in the layout tree: children enter through AddCell and
 * leave through RemoveCell, while the setters control the insertion point, the container's own
 * size, its margins and how its content is aligned.
 */
#pragma once

#include "Korva/Core/Buffers/Align.h"
#include "Korva/Layout/ILayoutCell.h"

namespace Korva::Layout {

// A forward declaration is enough because AddCell takes the options by reference; code that
// creates or reads them needs the full definition.
class CLayoutOptions;

// A cell that arranges child cells inside its margins.
class IGroupLayoutCell : public virtual ILayoutCell
{
public:
  ~IGroupLayoutCell() override = default;
  // owned = 1: the container deletes the child with its entry.
  virtual ILayoutOptions* AddCell(ILayoutCell* cell, const CLayoutOptions& options, int owned) = 0;
  virtual void RemoveCell(ILayoutCell* cell, bool deleteOwned) = 0;
  virtual void SetInsertAfter(ILayoutCell* cell) = 0;
  virtual ILayoutCell* GetInsertAfter() const = 0;
  virtual void SetAutoWidth(bool automatic) = 0;
  virtual void SetAutoHeight(bool automatic) = 0;
  virtual void SetExplicitSize(const Core::C2DSize& size) = 0;
  virtual void SetExplicitWidth(int width) = 0;
  virtual void SetExplicitHeight(int height) = 0;
  virtual void SetInternalAlignment(const Core::Align::CAlignment& alignment) = 0;
  virtual void SetInternalHAlign(Core::Align::EHAlign align) = 0;
  virtual Core::Align::EHAlign GetInternalHAlign() const = 0;
  virtual void SetInternalVAlign(Core::Align::EVAlign align) = 0;
  virtual Core::Align::EVAlign GetInternalVAlign() const = 0;
  virtual void SetHMargin(int margin) = 0;
  virtual int GetHMargin() const = 0;
  virtual void SetVMargin(int margin) = 0;
  virtual int GetVMargin() const = 0;
};

} // namespace Korva::Layout

/*
 * Describes a curve by its x and y axis infos and a default function, behind a read-only and a
 * writable interface. The storage and the change events live in TAxesFunctionInfo, where axis 0 is
 * x and axis 1, the last, is the value axis y. Setters and edits of a writable axis both end in a
 * change event of the whole info, and a whole copy fires one event instead of one per axis.
 */
#pragma once

#include "Korva/DataModel/Objects/Curves/TAxesFunctionInfo.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Functions/IFunction.h"

namespace Korva::DataModel::Objects {
class IConstCurveInfo : public virtual IConstObjectInfo
{
public:
  virtual const IConstParamInfo& GetXInfo() const = 0;
  virtual const IConstParamInfo& GetYInfo() const = 0;
  // The function a new curve starts from: the one set, else a constant at the
  // y axis's default.
  virtual const Math::IFunction& GetDefaultFunction() const = 0;
};

class ICurveInfo : public virtual IConstCurveInfo, public virtual IObjectInfo
{
public:
  using IConstCurveInfo::GetXInfo;
  using IConstCurveInfo::GetYInfo;
  // These non-const overloads would hide the inherited const ones, hence the using declarations
  // above.
  virtual IParamInfo& GetXInfo() = 0;
  virtual IParamInfo& GetYInfo() = 0;
  virtual void SetXInfo(const IConstParamInfo& info) = 0;
  virtual void SetYInfo(const IConstParamInfo& info) = 0;
  virtual void SetDefaultFunction(const Math::IFunction& function) = 0;
  virtual void CopyFrom(const IConstCurveInfo& source) = 0;
  virtual void CopyFromWithoutMetadata(const IConstCurveInfo& source) = 0;
  using IObjectInfo::CopyFrom;
};

// The description of a curve y = f(x): two axis infos and a default function.
class CCurveInfo : public TAxesFunctionInfo<Math::IFunction, Math::CConstantFunction, 2>, public virtual ICurveInfo
{
public:
  explicit CCurveInfo(const char* name = nullptr, const char* description = nullptr)
      : TAxesFunctionInfo(name, description)
  {}
  CCurveInfo(const char* name, const char* description, const IConstParamInfo& xInfo, const IConstParamInfo& yInfo,
             const Math::IFunction* defaultFunction = nullptr)
      : TAxesFunctionInfo(CObjectInfo(name, description), {&xInfo, &yInfo}, defaultFunction)
  {}
  // The source's own default function is cloned, not its fallback.
  CCurveInfo(const CCurveInfo& source)
      : IConstObjectInfo(source), IObjectInfo(source), IConstCurveInfo(source), ICurveInfo(source),
        TAxesFunctionInfo(source, {&source.GetXInfo(), &source.GetYInfo()}, source.GetOwnDefault())
  {}
  // Cannot tell through the interface whether the source has a function of its own, so it clones
  // whatever GetDefaultFunction answers. With a y default of 5 and no function set, this copy
  // keeps the constant 5 even when its y default later becomes 7; one made by the copy constructor
  // would follow to 7.
  explicit CCurveInfo(const IConstCurveInfo& source)
      : TAxesFunctionInfo(source, {&source.GetXInfo(), &source.GetYInfo()}, &source.GetDefaultFunction())
  {}
  // Needed because the base deletes its copy assignment. Unlike the copy constructor, it turns the
  // source's fallback into a set default.
  CCurveInfo& operator=(const CCurveInfo& source)
  {
    CopyFrom(static_cast<const IConstCurveInfo&>(source));
    return *this;
  }
  CCurveInfo& operator=(const IConstCurveInfo& source)
  {
    CopyFrom(source);
    return *this;
  }

  const IConstParamInfo& GetXInfo() const override { return Axis(0); }
  const IConstParamInfo& GetYInfo() const override { return Axis(1); }
  const Math::IFunction& GetDefaultFunction() const override { return DefaultFunction(); }
  IParamInfo& GetXInfo() override { return Axis(0); }
  IParamInfo& GetYInfo() override { return Axis(1); }
  void SetXInfo(const IConstParamInfo& info) override { SetAxis(0, info); }
  void SetYInfo(const IConstParamInfo& info) override { SetAxis(1, info); }
  void SetDefaultFunction(const Math::IFunction& function) override { SetDefault(function); }
  void CopyFrom(const IConstCurveInfo& source) override { CopyCurve(source, /*withMetadata=*/true); }
  void CopyFromWithoutMetadata(const IConstCurveInfo& source) override { CopyCurve(source, /*withMetadata=*/false); }
  // The overload is chosen by static type: a curve info passed as IConstObjectInfo lands here, and
  // its axes and default function are left out.
  void CopyFrom(const IConstObjectInfo& other) override { CObjectInfo::CopyFrom(other); }

private:
  void CopyCurve(const IConstCurveInfo& source, bool withMetadata)
  {
    CopyAll(source, {&source.GetXInfo(), &source.GetYInfo()}, source.GetDefaultFunction(), withMetadata);
  }
};
} // namespace Korva::DataModel::Objects

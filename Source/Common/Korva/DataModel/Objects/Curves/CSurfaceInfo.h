/*
 * Keeps three axis infos and a default function together as one description that can be read,
 * edited and copied as a unit. Axis indexes 0, 1 and 2 stand for x, y and z; the base takes the
 * last one as the value axis, so z feeds the fallback constant. Edits of an axis come back through
 * the base's listener, which rebuilds that constant first and then fires this info's change event.
 */
#pragma once

#include "Korva/DataModel/Objects/Curves/TAxesFunctionInfo.h"
#include "Korva/Math/Functions/CConstantBinaryFunction.h"
#include "Korva/Math/Functions/IBinaryFunction.h"

namespace Korva::DataModel::Objects {
class IConstSurfaceInfo : public virtual IConstObjectInfo
{
public:
  virtual const IConstParamInfo& GetXInfo() const = 0;
  virtual const IConstParamInfo& GetYInfo() const = 0;
  virtual const IConstParamInfo& GetZInfo() const = 0;
  // The function a new surface starts from: the one set, else a constant at
  // the z axis's default.
  virtual const Math::IBinaryFunction& GetDefaultFunction() const = 0;
};

class ISurfaceInfo : public virtual IConstSurfaceInfo, public virtual IObjectInfo
{
public:
  using IConstSurfaceInfo::GetXInfo;
  using IConstSurfaceInfo::GetYInfo;
  using IConstSurfaceInfo::GetZInfo;
  virtual IParamInfo& GetXInfo() = 0;
  virtual IParamInfo& GetYInfo() = 0;
  virtual IParamInfo& GetZInfo() = 0;
  virtual void SetXInfo(const IConstParamInfo& info) = 0;
  virtual void SetYInfo(const IConstParamInfo& info) = 0;
  virtual void SetZInfo(const IConstParamInfo& info) = 0;
  virtual void SetDefaultFunction(const Math::IBinaryFunction& function) = 0;
  virtual void CopyFrom(const IConstSurfaceInfo& source) = 0;
  virtual void CopyFromWithoutMetadata(const IConstSurfaceInfo& source) = 0;
  using IObjectInfo::CopyFrom;
};

// The description of a surface z = f(x, y): three axis infos and a default
// function.
class CSurfaceInfo : public TAxesFunctionInfo<Math::IBinaryFunction, Math::CConstantBinaryFunction, 3>,
                     public virtual ISurfaceInfo
{
public:
  explicit CSurfaceInfo(const char* name = nullptr, const char* description = nullptr)
      : TAxesFunctionInfo(name, description)
  {}
  // The virtual bases are named here because the most derived class initialises them.
  // GetOwnDefault is null when the source runs on its fallback, and the copy then builds its own
  // from z: a z default of 3 gives the constant 3, and a later change to 4 gives 4.
  CSurfaceInfo(const CSurfaceInfo& source)
      : IConstObjectInfo(source), IObjectInfo(source), IConstSurfaceInfo(source), ISurfaceInfo(source),
        TAxesFunctionInfo(source, {&source.GetXInfo(), &source.GetYInfo(), &source.GetZInfo()}, source.GetOwnDefault())
  {}
  explicit CSurfaceInfo(const IConstSurfaceInfo& source)
      : TAxesFunctionInfo(source, {&source.GetXInfo(), &source.GetYInfo(), &source.GetZInfo()},
                          &source.GetDefaultFunction())
  {}
  CSurfaceInfo& operator=(const CSurfaceInfo& source)
  {
    CopyFrom(static_cast<const IConstSurfaceInfo&>(source));
    return *this;
  }
  CSurfaceInfo& operator=(const IConstSurfaceInfo& source)
  {
    CopyFrom(source);
    return *this;
  }

  const IConstParamInfo& GetXInfo() const override { return Axis(0); }
  const IConstParamInfo& GetYInfo() const override { return Axis(1); }
  const IConstParamInfo& GetZInfo() const override { return Axis(2); }
  const Math::IBinaryFunction& GetDefaultFunction() const override { return DefaultFunction(); }
  IParamInfo& GetXInfo() override { return Axis(0); }
  IParamInfo& GetYInfo() override { return Axis(1); }
  IParamInfo& GetZInfo() override { return Axis(2); }
  void SetXInfo(const IConstParamInfo& info) override { SetAxis(0, info); }
  void SetYInfo(const IConstParamInfo& info) override { SetAxis(1, info); }
  void SetZInfo(const IConstParamInfo& info) override { SetAxis(2, info); }
  // Stores a clone. From then on z's default no longer shows in GetDefaultFunction, and no setter
  // goes back to the fallback.
  void SetDefaultFunction(const Math::IBinaryFunction& function) override { SetDefault(function); }
  void CopyFrom(const IConstSurfaceInfo& source) override { CopySurface(source, /*withMetadata=*/true); }
  // Takes the name and description alone from the source's object info; axes and default function
  // are copied as in CopyFrom.
  void CopyFromWithoutMetadata(const IConstSurfaceInfo& source) override
  {
    CopySurface(source, /*withMetadata=*/false);
  }
  void CopyFrom(const IConstObjectInfo& other) override { CObjectInfo::CopyFrom(other); }

private:
  void CopySurface(const IConstSurfaceInfo& source, bool withMetadata)
  {
    // The order must match the indexes of Axis: with z anywhere but last, the fallback would take
    // its value from another axis.
    CopyAll(source, {&source.GetXInfo(), &source.GetYInfo(), &source.GetZInfo()}, source.GetDefaultFunction(),
            withMetadata);
  }
};
} // namespace Korva::DataModel::Objects

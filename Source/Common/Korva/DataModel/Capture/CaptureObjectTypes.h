/*
 * Names the concrete capture interfaces by pairing a value type with the info interface that
 * describes it, then registers each name with the runtime's interface traits. Numbers travel by
 * value, texts as a character pointer, and curves, surfaces and custom properties as const
 * references. The aliases must come first, because the traits below are specialised on the types
 * they stand for.
 */
#pragma once

#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"
#include "Korva/DataModel/Capture/TICaptureObject.h"
#include "Korva/Runtime/TInterfaceTraits.h"

// The five kinds of capture objects, read-only and writable, under their
// interface ids and type names.
namespace Korva::DataModel {
using IConstCaptureParam = TIConstCaptureObject<double, Objects::IConstParamInfo>;
using ICaptureParam = TICaptureObject<double, Objects::IConstParamInfo>;
using IConstCaptureString = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;
using ICaptureString = TICaptureObject<const char*, Objects::IConstStringInfo>;
using IConstCaptureCurve = TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>;
using ICaptureCurve = TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>;
using IConstCaptureSurface = TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
using ICaptureSurface = TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
using IConstCaptureCustomProperty =
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;
using ICaptureCustomProperty =
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;
} // namespace Korva::DataModel

namespace Korva::Runtime {
// Builds both strings from the one argument: IConstCaptureParam gives the id
// DataModel::Ids::kIConstCaptureParam and the name "IConstCaptureParam". An alias therefore needs
// an id constant spelled the same with a leading k. The macro is used inside Korva::Runtime so
// that the specialisations land in the namespace of the traits template.
#define KORVA_DATAMODEL_CAPTURE_TRAITS(Interface)                                                                      \
  template <>                                                                                                          \
  struct TInterfaceTraits<DataModel::Interface>                                                                        \
  {                                                                                                                    \
    static const char* GetInterfaceId() { return DataModel::Ids::k##Interface; }                                       \
    static const char* GetInterfaceName() { return #Interface; }                                                       \
  };

// Aliases are not types of their own: two with the same template arguments would specialise the
// traits twice and fail to compile.
KORVA_DATAMODEL_CAPTURE_TRAITS(IConstCaptureParam)
KORVA_DATAMODEL_CAPTURE_TRAITS(ICaptureParam)
KORVA_DATAMODEL_CAPTURE_TRAITS(IConstCaptureString)
KORVA_DATAMODEL_CAPTURE_TRAITS(ICaptureString)
KORVA_DATAMODEL_CAPTURE_TRAITS(IConstCaptureCurve)
KORVA_DATAMODEL_CAPTURE_TRAITS(ICaptureCurve)
KORVA_DATAMODEL_CAPTURE_TRAITS(IConstCaptureSurface)
KORVA_DATAMODEL_CAPTURE_TRAITS(ICaptureSurface)
KORVA_DATAMODEL_CAPTURE_TRAITS(IConstCaptureCustomProperty)
KORVA_DATAMODEL_CAPTURE_TRAITS(ICaptureCustomProperty)

#undef KORVA_DATAMODEL_CAPTURE_TRAITS
} // namespace Korva::Runtime

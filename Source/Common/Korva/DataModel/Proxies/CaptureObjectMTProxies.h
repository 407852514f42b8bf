#pragma once

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Korva/DataModel/Proxies/TCaptureObjectMTProxy.h"

// The multi-thread proxies of the five kinds of capture objects.
namespace Korva::DataModel {
using CConstCaptureParamMTProxy = TConstCaptureObjectMTProxy<IConstCaptureParam, Objects::CParamInfo>;
using CCaptureParamMTProxy = TCaptureObjectMTProxy<ICaptureParam, IConstCaptureParam, Objects::CParamInfo>;
using CConstCaptureStringMTProxy = TConstCaptureObjectMTProxy<IConstCaptureString, Objects::CStringInfo>;
using CCaptureStringMTProxy = TCaptureObjectMTProxy<ICaptureString, IConstCaptureString, Objects::CStringInfo>;
using CConstCaptureCurveMTProxy = TConstCaptureObjectMTProxy<IConstCaptureCurve, Objects::CCurveInfo>;
using CCaptureCurveMTProxy = TCaptureObjectMTProxy<ICaptureCurve, IConstCaptureCurve, Objects::CCurveInfo>;
using CConstCaptureSurfaceMTProxy = TConstCaptureObjectMTProxy<IConstCaptureSurface, Objects::CSurfaceInfo>;
using CCaptureSurfaceMTProxy = TCaptureObjectMTProxy<ICaptureSurface, IConstCaptureSurface, Objects::CSurfaceInfo>;
using CConstCaptureCustomPropertyMTProxy =
    TConstCaptureObjectMTProxy<IConstCaptureCustomProperty, Objects::CCustomPropertyInfo>;
using CCaptureCustomPropertyMTProxy =
    TCaptureObjectMTProxy<ICaptureCustomProperty, IConstCaptureCustomProperty, Objects::CCustomPropertyInfo>;
} // namespace Korva::DataModel

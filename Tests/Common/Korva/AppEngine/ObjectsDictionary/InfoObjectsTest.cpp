/*
 * Covers the extra dictionary entries that publish the info of a parameter or of an axis, and the
 * readers that turn attribute texts into numbers. The info tests let the adding functions derive
 * identifiers, such as "gain.info" from "gain", then look them up and compare addresses with the
 * source's own info. The reader test sends one text at a time through both readers.
 */
#include "Korva/AppEngine/ObjectsDictionary/InfoObjects.h"

#include "../AppEngineTestSupport.h"

#include "Korva/AppEngine/Attributes/ModelAttributeReaders.h"
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include <gtest/gtest.h>

#include <string>

namespace Korva::AppEngine {
namespace {
using DataModel::Objects::IConstParamInfo;
using Testing::CFakeExposure;

// Null stands for an unknown id as well as for an object without this interface, so a missing
// entry fails a comparison and does not crash the test.
const IConstParamInfo* InfoOf(const CAppObjectsDictionary& dictionary, const char* id)
{
  Runtime::IDynamicObject* object = dictionary.GetObject(id);
  return object != nullptr ? static_cast<const IConstParamInfo*>(object->GetInterface(DataModel::Ids::kIConstParamInfo))
                           : nullptr;
}

TEST(InfoObjectsTest, AParameterAndTheAxesOfACurveAndASurfaceGetTheirInfoObjects)
{
  CAppObjectsDictionary dictionary;
  DataModel::Objects::CCaptureParam param;
  DataModel::Objects::CCaptureCurve curve;
  DataModel::Objects::CCaptureSurface surface;
  EXPECT_TRUE(AddParamInfoObject(param, "gain", dictionary, nullptr));
  EXPECT_TRUE(AddCurveAxisInfoObjects(curve, "shape", dictionary, nullptr));
  EXPECT_TRUE(AddSurfaceAxisInfoObjects(surface, "field", dictionary, nullptr));
  // Comparing addresses shows that the entry exposes the parameter's own info and not a copy.
  EXPECT_EQ(InfoOf(dictionary, "gain.info"), &param.GetInfo());
  EXPECT_EQ(InfoOf(dictionary, "shape.x_info"), &curve.GetInfo().GetXInfo());
  EXPECT_EQ(InfoOf(dictionary, "shape.y_info"), &curve.GetInfo().GetYInfo());
  EXPECT_EQ(InfoOf(dictionary, "field.z_info"), &surface.GetInfo().GetZInfo());
  // One entry for the parameter, two for the curve and three for the surface: 1 + 2 + 3 = 6.
  EXPECT_EQ(dictionary.GetCount(), 6);
  // The info object answers nothing else.
  EXPECT_EQ(dictionary.GetObject("gain.info")->GetInterface(DataModel::Ids::kIConstCaptureParam), nullptr);
}

TEST(InfoObjectsTest, TheFilterSkipsAxesAndAnExistingIdentifierEndsTheAdding)
{
  DataModel::Objects::CCaptureCurve curve;
  {
    CAppObjectsDictionary dictionary;
    CFakeExposure exposure;
    // The filter knows the curve and its y axis but not x. Leaving x out still counts as success.
    exposure.Add("shape");
    exposure.Add("shape.y_info");
    EXPECT_TRUE(AddCurveAxisInfoObjects(curve, "shape", dictionary, &exposure));
    EXPECT_EQ(dictionary.GetObject("shape.x_info"), nullptr);
    EXPECT_NE(dictionary.GetObject("shape.y_info"), nullptr);
  }
  CoreUtilities::CMemMessageLog log;
  CAppObjectsDictionary dictionary(&log);
  DataModel::Objects::CCaptureSurface surface;
  // Occupies the middle axis beforehand. The adding then puts in x, is refused at y and stops
  // before z; x is not taken back.
  dictionary.AddObject("field.y_info", new Runtime::CDynamicObject(), true);
  EXPECT_FALSE(AddSurfaceAxisInfoObjects(surface, "field", dictionary, nullptr));
  EXPECT_NE(dictionary.GetObject("field.x_info"), nullptr);
  EXPECT_EQ(dictionary.GetObject("field.z_info"), nullptr);
  // One message, as z was never tried.
  EXPECT_EQ(log.GetMessageCount(), 1);
}

TEST(ModelAttributeReadersTest, ResponseCurveKindsAndParameterTypes)
{
  struct SCase
  {
    const char* text; // null: the attribute is absent
    int response;
    int type; // with the default 2
  };
  // Each text is given to both readers, and a text unknown to one falls back: to 6 for the curve,
  // to the passed default 2 for the type. So "exp" gives 7 and 2, and "boolean" gives 6 and 0.
  // Case matters: "Exp" and "Boolean" both end at 6 and 2.
  const SCase cases[] = {
      {nullptr, 6, 2},       {"exp", 7, 2},        {"log", 5, 2},     {"exp1", 10, 2},      {"log1", 2, 2},
      {"exp2", 11, 2},       {"log2", 1, 2},       {"exp3", 12, 2},   {"log3", 0, 2},       {"square", 8, 2},
      {"square_root", 4, 2}, {"Exp", 6, 2},        {"linear", 6, 2},  {"boolean", 6, 0},    {"integer", 6, 1},
      {"enumeration", 6, 1}, {"real", 6, 2},       {"trigger", 6, 2}, {"", 6, 2},           {"Boolean", 6, 2},
  };
  for (const SCase& testCase : cases)
  {
    SCOPED_TRACE(testCase.text != nullptr ? testCase.text : "(absent)");
    Containers::CNamedAttributes attributes;
    // A null text leaves both attributes unset, which is a different case from the empty text in
    // the table.
    if (testCase.text != nullptr)
    {
      attributes.SetValue("response_curve", testCase.text);
      attributes.SetValue("type", testCase.text);
    }
    EXPECT_EQ(ReadResponseAttribute(attributes, "response_curve"), testCase.response);
    EXPECT_EQ(ReadParamTypeAttribute(attributes, "type", 2), testCase.type);
  }
}
} // namespace
} // namespace Korva::AppEngine

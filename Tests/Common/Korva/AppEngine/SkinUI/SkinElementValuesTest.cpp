// The values skin elements publish under "<id>.<property>", one row per
// kind of owner: each is reachable, writable or read-only as a skin writer
// expects, and its texts name its values; numbers written to whole-number
// values arrive truncated.
#include "Korva/DataModel/Objects/Text/IParamValueToText.h"
#include "SkinUITestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

// Both tests load this one text, so the part before the first dot in each table id must be an id
// declared here. The document inside innerTESSL is escaped because it travels as an attribute
// value: the outer parse sees plain text, and the sub-skin gets a SKIN of its own from it.
const char* const kSkin =
    "<SKIN><PARAM id='p' max='1'/><PARAM id='q' max='2'/><STRING id='s'/>"
    "<EXPOSED_OBJECTS object_ids='*'/>"
    "<COLUMN><ROW id='row' spacing='2'><TEXT id='t' value='x' text_color='#102030'/>"
    "<IMAGE_PARAM_BUTTON id='b' param_id='p'/><INVISIBLE_PARAM_BUTTON id='ib' param_id='p'/>"
    "<IMAGE_PARAM_KNOB id='k' param_id='q'/><IMAGE_PARAM_METER id='m' param_id='q'/>"
    "<WIDGET id='wd' width='10' height='10' background_color='#ffffff' drag_source_ids='p' drop_target_ids='s'/>"
    "<TEXT_EDIT_BOX id='e' string_id='s'/><SYSTEM_PARAM_DROPDOWN_LIST id='dl' param_id='q'/>"
    "<SYSTEM_ACTION_BUTTON id='ab'/><RULER id='ru' param_id='q'/><CURVE_GRAPH id='cg'/><GRID id='gr'/>"
    "<XY_CURVES_GRAPH id='xy'/><XYZ_PARAM_SCRATCH_PAD id='sp' x_param_id='p'/>"
    "<svg id='sv' width='10' height='10'><rect width='5' height='5'/></svg>"
    "<CANVAS id='cv' width='10' height='10' render_script='int unused = 0;'/>"
    "<VIEW_3D id='v'><COLOR_SURFACE_3D id='cs'/><XY_CURVES_3D id='xyz'/>"
    "<GL_OBJECT_3D id='gl' render_script='int unused = 0;'/></VIEW_3D>"
    "<TESSL_WIDGET id='sub' innerTESSL='&lt;SKIN/&gt;'/></ROW></COLUMN><WINDOW id='w'/></SKIN>";

// What a script or binding can do with an object, as found by AccessOf.
enum EAccess
{
  kParam,
  kConstParam,
  kString,
  kConstString,
};

// Asks for the writable interface before the read-only one of the same kind. The order matters
// because a writable parameter answers the read-only interface too, as the text check below relies
// on; asked the other way round, "k.value" would come out as kConstParam.
EAccess AccessOf(Runtime::IDynamicObject& object)
{
  using Runtime::TInterfaceTraits;
  if (object.GetInterface(TInterfaceTraits<DataModel::ICaptureParam>::GetInterfaceId()) != nullptr)
    return kParam;
  if (object.GetInterface(TInterfaceTraits<DataModel::IConstCaptureParam>::GetInterfaceId()) != nullptr)
    return kConstParam;
  if (object.GetInterface(TInterfaceTraits<DataModel::ICaptureString>::GetInterfaceId()) != nullptr)
    return kString;
  // Reached by elimination, with no query of its own.
  return kConstString;
}

// The text of a parameter's largest value, as a skin shows it.
std::string TextOfMax(const DataModel::IConstCaptureParam& param)
{
  // A parameter without a converter yields an empty text, so a row that expects a name fails on
  // the comparison instead of on a null pointer.
  const DataModel::Objects::IParamValueToText* converter = param.GetInfo().GetValueToText();
  if (converter == nullptr)
    return "";
  // Starts as null so that a converter that sets nothing is told apart from one that delivers a
  // text.
  char* text = nullptr;
  converter->ValueToText(param.GetInfo().GetMax(), text);
  // The converter hands over an array the caller must free with delete[]. The returned string is
  // built before this owner is destroyed, so the copy is complete when the array goes.
  const std::unique_ptr<char[]> owned(text);
  return text != nullptr ? text : "";
}

TEST(SkinElementValues, EveryOwnersValuesAreReachableWithTheirAccessAndTexts)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load(kSkin)) << skin.AllMessages();
  // Type 0 has to stay empty: an element that loads with a complaint would otherwise go unnoticed,
  // since Load can still succeed.
  EXPECT_TRUE(skin.Messages(0).empty()) << skin.AllMessages();
  // For an enumerated value the text of the maximum is the name of its last choice, so "right" for
  // "row.internal_h_align" checks both the range and the naming.
  const struct
  {
    const char* id;
    EAccess access;
    const char* maxText; // null: not checked
  } rows[] = {
      // controls and viewers
      {"k.value", kParam, nullptr},
      {"m.value", kConstParam, nullptr},
      {"k.positions_count", kParam, nullptr},
      {"k.zoom", kParam, nullptr},
      {"k.offset", kParam, nullptr},
      {"cg.orientation", kParam, "vertical"},
      // model-bound widgets
      {"ru.font_size", kParam, nullptr},
      {"ru.font_style", kParam, "Italic"},
      {"ab.font_weight", kParam, "Bold"},
      {"dl.font_face", kString, nullptr},
      {"cs.draw_style", kParam, "solid"},
      {"xyz.positions_count", kParam, nullptr},
      {"cg.anti_alias", kParam, nullptr},
      {"cg.x_extra_pixels", kConstParam, nullptr},
      {"gr.y_extra_pixels", kConstParam, nullptr},
      {"gr.x_subdiv_count", kParam, nullptr},
      {"b.pushed", kConstParam, "down"},
      {"b.loop", kParam, nullptr},
      {"ib.loop", kParam, nullptr},
      {"sp.x_pixel_range", kParam, nullptr},
      {"xy.graph_style", kParam, "Curve"},
      {"xy.anti_alias", kParam, nullptr},
      {"xy.positions_count", kParam, nullptr},
      {"xy.x_extra_pixels", kConstParam, nullptr},
      // 2-D graphics
      {"cv.text_color.r", kParam, nullptr},
      {"cv.font_size", kParam, nullptr},
      {"t.font_face", kString, nullptr},
      {"t.text_color.b", kParam, nullptr},
      {"wd.background_color.g", kParam, nullptr},
      {"sv.currentcolor.r", kParam, nullptr},
      {"sv.innerSVG", kString, nullptr},
      // OpenGL
      {"v.vendor", kConstString, nullptr},
      {"v.renderer", kConstString, nullptr},
      {"v.version", kConstString, nullptr},
      {"v.x_ratio", kParam, nullptr},
      {"v.transform.tz", kParam, nullptr},
      {"gl.visible", kParam, nullptr},
      {"gl.opacity", kParam, nullptr},
      // GUI toolkit and layout
      {"t.key_pressed.key", kConstParam, nullptr},
      {"t.key_released.characters", kConstString, nullptr},
      {"t.mouse_position.x", kConstParam, nullptr},
      {"t.mouse_screen_position.y", kConstParam, nullptr},
      {"t.mouse_down", kConstParam, nullptr},
      {"t.mouse_over", kConstParam, "1"},
      {"w.visible", kParam, nullptr},
      {"w.modal", kParam, nullptr},
      {"w.h_position", kParam, nullptr},
      {"w.title", kString, nullptr},
      {"e.font_size", kParam, nullptr},
      {"wd.dragging", kConstParam, "1"},
      {"wd.drag_operation", kConstParam, "4"},
      {"wd.dropping", kConstParam, nullptr},
      {"wd.drop_operation", kConstParam, "4"},
      {"t.visible", kParam, "Show"},
      {"e.visible", kParam, "Show"},
      {"t.focus", kParam, nullptr},
      {"t.opacity", kParam, nullptr},
      {"row.layout_type", kParam, "stack"},
      {"row.spacing", kParam, nullptr},
      {"row.reflow", kParam, nullptr},
      {"row.h_margin", kParam, nullptr},
      {"row.internal_h_align", kParam, "right"},
      {"row.internal_v_align", kParam, "bottom"},
      {"t.display", kParam, "true"},
      {"t.scaling", kParam, nullptr},
      {"t.width", kParam, nullptr},
      {"t.max_height", kParam, nullptr},
      {"t.h_position", kConstParam, nullptr},
      {"t.v_offset", kParam, nullptr},
      {"t.h_align", kParam, nullptr},
      {"t.flex", kParam, nullptr},
      // sub-skins and the skin's own
      {"sub.src", kString, nullptr},
      {"sub.innerTESSL", kString, nullptr},
      {"sub.load_enabled", kParam, "Enabled"},
      {"sub.loaded", kConstParam, "Loaded"},
      {"window.loaded", kConstParam, "Loaded"},
      {"window.opacity", kParam, nullptr},
  };
  IAppObjectsDictionary& objects = skin.widget.GetSkin().GetModel().GetObjects();
  for (const auto& row : rows)
  {
    Runtime::IDynamicObject* object = objects.GetObject(row.id);
    // Fatal, because the object is dereferenced next; a missing id therefore ends the test and the
    // later rows are not tried. A wrong access or text is only recorded, and the loop goes on.
    ASSERT_NE(object, nullptr) << row.id;
    EXPECT_EQ(AccessOf(*object), row.access) << row.id;
    // String rows have to leave the text null, since the parameter interface asked for below is
    // required to exist.
    if (row.maxText == nullptr)
      continue;
    // The read-only interface serves writable and read-only rows alike. The cast is unchecked, so
    // its type must be the one whose id is queried.
    const auto* param = static_cast<const DataModel::IConstCaptureParam*>(
        object->GetInterface(Runtime::TInterfaceTraits<DataModel::IConstCaptureParam>::GetInterfaceId()));
    ASSERT_NE(param, nullptr) << row.id;
    EXPECT_EQ(TextOfMax(*param), row.maxText) << row.id;
  }
}

// The fractions tell truncation from rounding: 1.9 has to read back as 1 and 0.7 as 0, where
// rounding would give 2 and 1. The 1.0 row shows that a whole number passes unchanged.
TEST(SkinElementValues, WholeNumberValuesTruncateWhatIsWritten)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load(kSkin)) << skin.AllMessages();
  const struct
  {
    const char* id;
    double written;
    double read;
  } writes[] = {
      {"cs.draw_style", 1.9, 1},
      {"row.layout_type", 2.5, 2},
      {"t.font_style", 0.7, 0},
      {"t.font_weight", 1.0, 1},
      {"row.internal_h_align", 1.6, 1},
  };
  for (const auto& write : writes)
  {
    // Null stands for an unknown id as well as for an object that is not a writable parameter.
    DataModel::ICaptureParam* param = skin.Param(write.id);
    ASSERT_NE(param, nullptr) << write.id;
    param->SetValue(write.written);
    // Exact comparison is sound here because small whole numbers have exact doubles.
    EXPECT_EQ(param->GetValue(), write.read) << write.id;
  }
  // A float of the toolkit: the written double arrives narrowed.
  DataModel::ICaptureParam* opacity = skin.Param("t.opacity");
  ASSERT_NE(opacity, nullptr);
  opacity->SetValue(0.3);
  // 0.3 has no exact binary form, so the float nearest to it widens to about 0.300000012 and
  // differs from the double 0.3. A value such as 0.5 would survive the narrowing and show nothing.
  EXPECT_EQ(opacity->GetValue(), double(0.3F));
}
} // namespace
} // namespace Korva::AppEngine

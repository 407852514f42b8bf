/*
 * Builds the script namespace "Kv::Graphics" on an AngelScript engine: enums and plain value types
 * first, then counted wrapper types for bitmaps, patterns, fonts and the drawing context, with
 * their methods. Scripts get a Context from a bitmap or from GetCurrentContext and reach paths,
 * settings, patterns and fonts through its getters. The engine resolves type names as each
 * declaration is registered, so the order of the Register functions follows the dependencies
 * between the types. The file permission decides whether the functions that load and save images
 * exist at all.
 */
#include "Korva/AngelScriptEngine/AddOns/Graphics/GraphicsScriptAPI.h"

#include "Korva/AngelScriptEngine/AddOns/Graphics/GraphicsScriptWrappers.h"
#include "Korva/AngelScriptEngine/ScriptCalls.h"

namespace Korva::AngelScriptEngine {

using namespace AngelScript;

namespace {

struct SEnumValue
{
  const char* name;
  int value;
};

void RegisterEnum(asIScriptEngine* engine, const char* type, std::initializer_list<SEnumValue> values)
{
  // The type comes first because each value is attached to it by name. Both calls go to the
  // engine's current default namespace, so the caller must have set it.
  engine->RegisterEnum(type);
  for (const SEnumValue& value : values)
    engine->RegisterEnumValue(type, value.name, value.value);
}

// The numbers are cairo's, as the draw surface takes them (DrawTypes.h).
void RegisterEnums(asIScriptEngine* engine)
{
  RegisterEnum(engine, "PatternExtend",
               {{"kExtendNone", 0}, {"kExtendRepeat", 1}, {"kExtendReflect", 2}, {"kExtendPad", 3}});
  RegisterEnum(engine, "PatternFilter",
               {{"kFilterFast", 0},
                {"kFilterGood", 1},
                {"kFilterBest", 2},
                {"kFilterNearest", 3},
                {"kFilterBilinear", 4},
                {"kFilterGaussian", 5}});
  // Cairo's slant enum also has an oblique value, 2, which scripts are not offered by name.
  RegisterEnum(engine, "FontSlant", {{"kFontSlantNormal", 0}, {"kFontSlantItalic", 1}});
  RegisterEnum(engine, "FontWeight", {{"kFontWeightNormal", 0}, {"kFontWeightBold", 1}});
  RegisterEnum(engine, "TextExtentMode", {{"kTextBoundaries", 0}, {"kTextAsTypographicLine", 1}});
  // These values are the numbers in the names, not cairo_format_t, where the 32-bit ARGB format is
  // 0. CreateBitmap therefore receives 32 for k32Bits.
  RegisterEnum(engine, "EPixelFormat", {{"k8Bits", 8}, {"k24Bits", 24}, {"k32Bits", 32}});
  // The gaps follow cairo_operator_t, of which five operators are offered. Closing them up would
  // select other operators: 3 is cairo's "in", not its "xor".
  RegisterEnum(engine, "BlendMode",
               {{"kDrawOpOver", 2},
                {"kDrawOpXor", 11},
                {"kDrawOpAdd", 12},
                {"kDrawOpMultiply", 14},
                {"kDrawOpDifference", 23}});
}

void RegisterValueTypes(asIScriptEngine* engine)
{
  // As a POD type it is copied as raw bytes, with no constructor or destructor call. The
  // all-floats flag tells the engine how the C++ ABI passes and returns the struct in native
  // calls; on some 64-bit platforms two doubles come back in floating-point registers. Adding an
  // integer member to SScriptXY would make the flag wrong and could corrupt the values GetTextSize
  // returns.
  engine->RegisterObjectType("XYCoordinates", sizeof(SScriptXY),
                             asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_ALLFLOATS | asGetTypeTraits<SScriptXY>());
  // Scripts access the member directly at this offset, so the declared type must match the C++
  // member's type exactly.
  engine->RegisterObjectProperty("XYCoordinates", "double x", asOFFSET(SScriptXY, x));
  engine->RegisterObjectProperty("XYCoordinates", "double y", asOFFSET(SScriptXY, y));
  engine->RegisterObjectType("Rectangle", sizeof(SScriptRectangle),
                             asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_ALLFLOATS |
                                 asGetTypeTraits<SScriptRectangle>());
  // Nested by value, so XYCoordinates must already be registered, and a script can write
  // rect.size.x.
  engine->RegisterObjectProperty("Rectangle", "XYCoordinates origin", asOFFSET(SScriptRectangle, origin));
  engine->RegisterObjectProperty("Rectangle", "XYCoordinates size", asOFFSET(SScriptRectangle, size));
}

// A counted type without factory: scripts get its objects from functions.
template <class T>
void RegisterCountedType(const CScriptRegistrar& script, const char* type)
{
  // The size is 0 because the engine never allocates a reference type itself. It manages lifetime
  // only through the two behaviours below, so T must provide AddRef and Release.
  script.GetEngine()->RegisterObjectType(type, 0, asOBJ_REF);
  script.Behaviour(type, asBEHAVE_ADDREF, "void f()", MethodCall<&T::AddRef>(script.GetForm()));
  script.Behaviour(type, asBEHAVE_RELEASE, "void f()", MethodCall<&T::Release>(script.GetForm()));
}

void RegisterBitmap(const CScriptRegistrar& script, const CScriptPermissions& permissions)
{
  const EScriptCallForm form = script.GetForm();
  RegisterCountedType<BitmapWrapper>(script, "Bitmap");
  // The get_ prefix is AngelScript's naming for property accessors: where the engine's accessor
  // mode accepts the name alone, a script reads bmp.width. There is no set_ counterpart, so the
  // size is read-only to scripts.
  script.Method("Bitmap", "int get_width()const", MethodCall<&BitmapWrapper::GetWidth>(form));
  script.Method("Bitmap", "int get_height()const", MethodCall<&BitmapWrapper::GetHeight>(form));
  // Without the permission the two functions are never registered, so a script that calls them
  // fails to compile instead of failing when it runs.
  if (permissions.files)
  {
    // A plain & means an inout reference in AngelScript. For a value type, such as the standard
    // string add-on, the engine accepts it only with asEP_ALLOW_UNSAFE_REFERENCES set, which must
    // be done before this registration. The string type must exist by then too.
    script.Global("Bitmap@ LoadImageFile(const string& filePath)", GlobalCall<&LoadScriptBitmap>(form));
    script.Global("bool SaveImageFile(const Bitmap& bmp,const string& filePath)", GlobalCall<&SaveScriptBitmap>(form));
  }
  // The default argument is script text, written with its full namespace so that it does not
  // depend on where the name is looked up. CreateBitmap(64, 64) thus passes 32 as the format.
  script.Global("Bitmap@  CreateBitmap(int width,int height,EPixelFormat format=Kv::Graphics::k32Bits)",
                GlobalCall<&CreateScriptBitmap>(form));
}

void RegisterSettingsPathAndTransform(const CScriptRegistrar& script)
{
  const EScriptCallForm form = script.GetForm();
  RegisterCountedType<DrawSettingsFacet>(script, "DrawSettings");
  // Only setters are registered for the settings, so a script can assign lineWidth and blendMode
  // but not read them back.
  script.Method("DrawSettings", "void set_lineWidth(double x)", MethodCall<&DrawSettingsFacet::SetLineWidth>(form));
  script.Method("DrawSettings", "void set_blendMode(BlendMode x)", MethodCall<&DrawSettingsFacet::SetBlendMode>(form));

  RegisterCountedType<DrawPathFacet>(script, "DrawPath");
  script.Method("DrawPath", "void MoveTo(double x,double y)", MethodCall<&DrawPathFacet::MoveTo>(form));
  script.Method("DrawPath", "void RelMoveTo(double dx,double dy)", MethodCall<&DrawPathFacet::RelMoveTo>(form));
  script.Method("DrawPath", "void LineTo(double x,double y)", MethodCall<&DrawPathFacet::LineTo>(form));
  script.Method("DrawPath", "void CurveTo(double x1,double y1,double x2, double y2,double x3, double y3)",
                MethodCall<&DrawPathFacet::CurveTo>(form));
  script.Method("DrawPath", "void RelLineTo(double x,double y)", MethodCall<&DrawPathFacet::RelLineTo>(form));
  script.Method("DrawPath", "void RelCurveTo(double x1,double y1,double x2, double y2,double x3, double y3)",
                MethodCall<&DrawPathFacet::RelCurveTo>(form));
  script.Method("DrawPath", "void Arc(double xc,double yc,double radius, double angle1,double angle2)",
                MethodCall<&DrawPathFacet::Arc>(form));
  script.Method("DrawPath", "void ArcNegative(double xc,double yc,double radius, double angle1,double angle2)",
                MethodCall<&DrawPathFacet::ArcNegative>(form));
  script.Method("DrawPath", "void Rectangle(double x1,double y1,double w, double h)",
                MethodCall<&DrawPathFacet::Rectangle>(form));
  script.Method("DrawPath", "void Text(const string&)", MethodCall<&DrawPathFacet::Text>(form));
  script.Method("DrawPath", "void NewSubPath()", MethodCall<&DrawPathFacet::NewSubPath>(form));
  script.Method("DrawPath", "void Close()", MethodCall<&DrawPathFacet::Close>(form));
  script.Method("DrawPath", "void Clear()", MethodCall<&DrawPathFacet::Clear>(form));

  RegisterCountedType<DrawTransformFacet>(script, "DrawTransform");
  script.Method("DrawTransform", "void Translate(double x,double y)", MethodCall<&DrawTransformFacet::Translate>(form));
  script.Method("DrawTransform", "void Scale(double sx,double sy)", MethodCall<&DrawTransformFacet::Scale>(form));
  script.Method("DrawTransform", "void Rotate(double x)", MethodCall<&DrawTransformFacet::Rotate>(form));
}

// The four operations every pattern type has.
void RegisterPatternOperations(const CScriptRegistrar& script, const char* type)
{
  const EScriptCallForm form = script.GetForm();
  // The calls use DrawPatternWrapper's members for every type name passed in, so an object handed
  // out as that type must be usable through a DrawPatternWrapper pointer. This holds for
  // GradientDrawPattern as well.
  script.Method(type, "void SelectAsSource()", MethodCall<&DrawPatternWrapper::SelectAsSource>(form));
  script.Method(type, "void SelectAsMask()", MethodCall<&DrawPatternWrapper::SelectAsMask>(form));
  script.Method(type, "void SetExtend(PatternExtend ext)", MethodCall<&DrawPatternWrapper::SetExtend>(form));
  script.Method(type, "void SetFilter(PatternFilter filter)", MethodCall<&DrawPatternWrapper::SetFilter>(form));
}

void RegisterPatterns(const CScriptRegistrar& script)
{
  const EScriptCallForm form = script.GetForm();
  RegisterCountedType<DrawPatternWrapper>(script, "DrawPattern");
  RegisterPatternOperations(script, "DrawPattern");
  // To the engine this is a type of its own, unrelated to DrawPattern: no cast between them is
  // registered here, which is why the shared operations are registered a second time.
  RegisterCountedType<GradientDrawPatternWrapper>(script, "GradientDrawPattern");
  RegisterPatternOperations(script, "GradientDrawPattern");
  script.Method("GradientDrawPattern", "void AddColorStopRGB(double offset,double r,double g,double b)",
                MethodCall<&GradientDrawPatternWrapper::AddColorStopRGB>(form));
  script.Method("GradientDrawPattern", "void AddColorStopRGBA(double offset,double r,double g,double b,double a)",
                MethodCall<&GradientDrawPatternWrapper::AddColorStopRGBA>(form));

  // One type serves both get_source and get_mask of the Context; the getter a script goes through
  // decides which of the two SetRGB or SetBitmap addresses.
  RegisterCountedType<DrawPatternSelectFacet>(script, "DrawPatternSelect");
  script.Method("DrawPatternSelect", "void SetRGB(double r,double g,double b)",
                MethodCall<&DrawPatternSelectFacet::SetRGB>(form));
  script.Method("DrawPatternSelect", "void SetRGBA(double r,double g,double b,double a)",
                MethodCall<&DrawPatternSelectFacet::SetRGBA>(form));
  // Names Bitmap and both pattern enums, so those must be registered earlier. SetBitmap(bmp) alone
  // means offset 0, 0, extend 0 (none) and filter 4 (bilinear).
  script.Method("DrawPatternSelect",
                "void SetBitmap(const Bitmap& bmp,double x=0, double y=0,PatternExtend ext=Kv::Graphics::kExtendNone,"
                "PatternFilter filter=Kv::Graphics::kFilterBilinear)",
                MethodCall<&DrawPatternSelectFacet::SetBitmap>(form));

  RegisterCountedType<DrawPatternFactoryFacet>(script, "DrawPatternFactory");
  // A function returning @ hands one reference over to the script, which the engine releases when
  // the handle goes. The C++ side must therefore return an object whose count already includes
  // that reference.
  script.Method("DrawPatternFactory", "DrawPattern@ NewRGB(double r,double g,double b)",
                MethodCall<&DrawPatternFactoryFacet::NewRGB>(form));
  script.Method("DrawPatternFactory", "DrawPattern@ NewRGBA(double r,double g,double b,double a)",
                MethodCall<&DrawPatternFactoryFacet::NewRGBA>(form));
  script.Method("DrawPatternFactory",
                "GradientDrawPattern@ NewLinearGradient(double x0,double y0,double x1,double y1)",
                MethodCall<&DrawPatternFactoryFacet::NewLinearGradient>(form));
  script.Method("DrawPatternFactory",
                "GradientDrawPattern@ NewRadialGradient(double cx0,double cy0,double radius1,double cx1,double cy1,"
                "double radius2)",
                MethodCall<&DrawPatternFactoryFacet::NewRadialGradient>(form));
}

void RegisterFont(const CScriptRegistrar& script)
{
  const EScriptCallForm form = script.GetForm();
  RegisterCountedType<DrawFontFacet>(script, "DrawFont");
  script.Method("DrawFont",
                "void SelectFontFace(const string& family, FontSlant slant=Kv::Graphics::kFontSlantNormal, "
                "FontWeight weight=Kv::Graphics::kFontWeightNormal)",
                MethodCall<&DrawFontFacet::SelectFontFace>(form));
  script.Method("DrawFont", "void SetFontSize(double size)", MethodCall<&DrawFontFacet::SetFontSize>(form));
  // The default mode is 1, the typographic line, not the enum's first value; GetTextExtents has
  // the same default, so the two calls measure alike unless a script chooses otherwise.
  script.Method("DrawFont",
                "XYCoordinates GetTextSize(const string& text,TextExtentMode mode=Kv::Graphics::kTextAsTypographicLine)",
                MethodCall<&DrawFontFacet::GetTextSize>(form));
  script.Method("DrawFont",
                "Rectangle GetTextExtents(const string& text,TextExtentMode mode=Kv::Graphics::kTextAsTypographicLine)",
                MethodCall<&DrawFontFacet::GetTextExtents>(form));
}

void RegisterContext(const CScriptRegistrar& script)
{
  const EScriptCallForm form = script.GetForm();
  RegisterCountedType<DrawSurfaceWrapper>(script, "Context");
  // The getters return & rather than @, so no reference is handed over: they must not add a count
  // for the script, or the object would never be freed.
  script.Method("Context", "DrawSettings& get_settings()", MethodCall<&DrawSurfaceWrapper::GetSettings>(form));
  script.Method("Context", "DrawPath& get_path()", MethodCall<&DrawSurfaceWrapper::GetPath>(form));
  script.Method("Context", "DrawPatternSelect& get_source()", MethodCall<&DrawSurfaceWrapper::GetSource>(form));
  script.Method("Context", "DrawPatternSelect& get_mask()", MethodCall<&DrawSurfaceWrapper::GetMask>(form));
  script.Method("Context", "DrawTransform& get_transform()", MethodCall<&DrawSurfaceWrapper::GetTransform>(form));
  script.Method("Context", "DrawFont& get_font()", MethodCall<&DrawSurfaceWrapper::GetFont>(form));
  script.Method("Context", "DrawPatternFactory& get_patterns()", MethodCall<&DrawSurfaceWrapper::GetPatterns>(form));
  script.Method("Context", "void Paint()", MethodCall<&DrawSurfaceWrapper::Paint>(form));
  script.Method("Context", "void PaintWithAlpha(double alpha)", MethodCall<&DrawSurfaceWrapper::PaintWithAlpha>(form));
  script.Method("Context", "void PaintWithMask()", MethodCall<&DrawSurfaceWrapper::PaintWithMask>(form));
  script.Method("Context", "void StrokePath()", MethodCall<&DrawSurfaceWrapper::StrokePath>(form));
  script.Method("Context", "void FillPath()", MethodCall<&DrawSurfaceWrapper::FillPath>(form));
  script.Method("Context", "void ClipWithPath()", MethodCall<&DrawSurfaceWrapper::ClipWithPath>(form));
  script.Method("Context", "void SaveState()", MethodCall<&DrawSurfaceWrapper::SaveState>(form));
  script.Method("Context", "void RestoreState()", MethodCall<&DrawSurfaceWrapper::RestoreState>(form));
  script.Method("Context", "void WriteText(const string&)", MethodCall<&DrawSurfaceWrapper::WriteText>(form));
}

} // namespace

void RegisterGraphicsScriptAPI(asIScriptEngine* engine, const CScriptPermissions& permissions)
{
  const CScriptRegistrar script(engine);
  // The namespace is state of the engine, not of the registrar, so it covers everything registered
  // from here until it is reset at the end.
  engine->SetDefaultNamespace("Kv::Graphics");
  RegisterEnums(engine);
  RegisterValueTypes(engine);
  RegisterBitmap(script, permissions);
  RegisterSettingsPathAndTransform(script);
  RegisterPatterns(script);
  RegisterFont(script);
  RegisterContext(script);
  // This Bitmap method waits until now because it returns Context@, a type that RegisterContext
  // has only just added; within RegisterBitmap the declaration would name an unknown type.
  script.Method("Bitmap", "Context@ BuildContext()", MethodCall<&BitmapWrapper::BuildContext>(script.GetForm()));
  script.Global("Context@ GetCurrentContext()", GlobalCall<&GetCurrentScriptContext>(script.GetForm()));
  // Back to the global namespace, so that whatever is registered next does not land in
  // "Kv::Graphics".
  engine->SetDefaultNamespace("");
}

} // namespace Korva::AngelScriptEngine

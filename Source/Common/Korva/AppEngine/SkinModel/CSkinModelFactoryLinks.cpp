// The MODEL elements that make one object follow another: single links,
// multi links and the two-way parameter connection. Each handler makes its
// link, gives it to the model at once (so a later failure leaves it there,
// inert), queues the connection of its ends for the link stage and reads its
// settings.
#include "Korva/AppEngine/Attributes/ModelAttributeReaders.h"
#include "Korva/AppEngine/Attributes/ModelAttributeValues.h"
#include "Korva/AppEngine/Attributes/ObjectInfoAttributes.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/DataModel/Objects/Links/CCaptureParamConnection.h"
#include "Korva/DataModel/Objects/Links/CCaptureParamLink.h"
#include "Korva/DataModel/Objects/Links/CMultipleCaptureCurveLink.h"
#include "Korva/DataModel/Objects/Links/CMultipleCaptureParamLink.h"
#include "Korva/DataModel/Objects/Links/CMultipleCaptureStringLink.h"
#include "Korva/DataModel/Objects/Links/CaptureObjectLinks.h"
#include "Korva/DataModel/Objects/Links/CCaptureParamTimeLink.h"
#include "Korva/DataModel/Objects/Links/CCaptureParamToStringLink.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"
#include "Korva/Math/Formula/CFunctionFormulaBuilder.h"
#include "Korva/Math/Compositions/TFunctionsOperation.h"

#include <cstring>
#include <memory>
#include <string>

#include "Korva/AppEngine/SkinModel/SkinModelListing.h"

namespace Korva::AppEngine {
namespace {
using Attributes = Containers::IConstNamedAttributes;
using CStart = Core::TArgReturnCommand<CSkinModelFactory, bool, const Attributes&>;
using DataModel::Objects::CCaptureParamConnection;
using DataModel::Objects::CCaptureParamLink;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CMultipleCaptureCurveLink;
using DataModel::Objects::CMultipleCaptureParamLink;
using DataModel::Objects::CMultipleCaptureStringLink;

// Turns the link elements of a model document into link objects whose ends are named by
// identifier. Single links go through CreateSingleLink, multi links through
// ReadMultiLinkAttributes, and the parameter connection makes its object itself; the pieces they
// share are the trigger, response, enable and mode settings. The ends are queued as commands
// because a link may name an object that a later element creates. A handler that returns false may
// already have given its link to the model, so the result tells of a bad element and does not mean
// that nothing was made. RegisterLinkHandlers has to run before the second pass parses.
constexpr char kInvalidLinkFormula[] = "Cannot create curve for link, invalid formula.";
constexpr int kOwned = 1;

// A missing attribute reads as empty text, so callers can compare it or copy it into a std::string
// without a null check.
const char* TextOf(const Attributes& attributes, const char* name)
{
  const char* text = attributes.GetValue(name);
  return text != nullptr ? text : "";
}

// The match is exact and case-sensitive: "Diff" does not count as "diff", and a missing attribute
// matches nothing but an empty expected text.
bool IsText(const Attributes& attributes, const char* name, const char* expected)
{
  return std::strcmp(TextOf(attributes, name), expected) == 0;
}

// "trigger_condition" "modify" keeps the destination until the source moves;
// "capture_enabled" (default on) repeats the source's gestures on it.
template <class Link>
void ReadTriggerAndCapture(Link& link, const Attributes& attributes)
{
  // Absence and any text other than "modify" both switch this off, so a misspelt condition acts
  // like none.
  link.SetOnlyOnModification(IsText(attributes, "trigger_condition", "modify"));
  // Link classes name the capture setter differently. The requires test picks the one the class
  // has at compile time, so a new link class needs either SetRelayCaptures or SetPropagateCapture
  // to be usable here.
  if constexpr (requires { link.SetRelayCaptures(true); })
    link.SetRelayCaptures(ReadDefaultTrueAttribute(attributes, "capture_enabled"));
  else
    link.SetPropagateCapture(ReadDefaultTrueAttribute(attributes, "capture_enabled"));
}

} // namespace

// Common path of the links with one source and one destination. The ends are checked before
// anything is made, so on false no link exists and made is null; on true made points to a link the
// model owns, and the caller may set it up but must not delete it.
template <class Link, class Source, class Destination, class Make>
bool CSkinModelFactory::CreateSingleLink(const Attributes& attributes, Link*& made, Make make)
{
  made = nullptr;
  std::string from;
  std::string to;
  if (!ReadLinkEnds(attributes, from, to))
    return false;
  // Construction is left to the caller's functor because some link classes need a thread invoker
  // or a timer provider in their constructor.
  Link* link = make();
  GetModel().AddPausable(link, kOwned);
  AddLinkCommand(new TConnectCommand<Link, Source>(GetObjects(), link, &Link::SetSource, from.c_str()));
  // Source and Destination choose the interface the named object is asked for: the handlers pass a
  // const interface for the end that is read and a writable one for the end that is written.
  AddLinkCommand(new TConnectCommand<Link, Destination>(GetObjects(), link, &Link::SetDestination, to.c_str()));
  ReadTriggerAndCapture(*link, attributes);
  made = link;
  return true;
}

// For link classes with a default constructor and no settings beyond trigger, capture and enable.
// A class that needs more calls CreateSingleLink directly and reads the rest itself, as
// CreateParamLink does.
template <class Link, class Source, class Destination>
bool CSkinModelFactory::CreatePlainLink(const Attributes& attributes)
{
  Link* link = nullptr;
  if (!CreateSingleLink<Link, Source, Destination>(attributes, link, [] { return new Link(); }))
    return false;
  return ExposeEnableParam(*link, attributes, "");
}

bool CSkinModelFactory::CreateCurveLink(const Attributes& attributes)
{
  return CreatePlainLink<DataModel::Objects::CCaptureCurveLink, DataModel::IConstCaptureCurve, DataModel::ICaptureCurve>(attributes);
}

bool CSkinModelFactory::CreateSurfaceLink(const Attributes& attributes)
{
  return CreatePlainLink<DataModel::Objects::CCaptureSurfaceLink, DataModel::IConstCaptureSurface, DataModel::ICaptureSurface>(attributes);
}

bool CSkinModelFactory::CreateStringLink(const Attributes& attributes)
{
  return CreatePlainLink<DataModel::Objects::CCaptureStringLink, DataModel::IConstCaptureString, DataModel::ICaptureString>(attributes);
}

bool CSkinModelFactory::CreatePropertyLink(const Attributes& attributes)
{
  return CreatePlainLink<DataModel::Objects::CCaptureCustomPropertyLink, DataModel::IConstCaptureCustomProperty, DataModel::ICaptureCustomProperty>(attributes);
}

// A formula takes precedence: when the attribute is present, even empty, response_curve is not
// read. The formula's variable is "x" unless the variable attribute names another, so variable="v"
// goes with a formula written in v. On an invalid formula the link keeps the response it had and
// the caller gets false.
template <class Link>
bool CSkinModelFactory::ReadLinkResponse(Link& link, const Attributes& attributes)
{
  const char* formula = attributes.GetValue("formula");
  if (formula == nullptr)
  {
    link.SetResponseKind(ReadResponseAttribute(attributes, "response_curve"));
    return true;
  }
  const char* variable = attributes.GetValue("variable");
  Math::IFunction* function = ::CreateFunctionFromFormula(formula, variable != nullptr ? variable : "x");
  if (function == nullptr)
  {
    Error(kInvalidLinkFormula);
    return false;
  }
  link.SetResponseFunction(function, true);
  return true;
}

bool CSkinModelFactory::CreateParamLink(const Attributes& attributes)
{
  CCaptureParamLink* link = nullptr;
  if (!CreateSingleLink<CCaptureParamLink, DataModel::IConstCaptureParam, DataModel::ICaptureParam>(
          attributes, link, [] { return new CCaptureParamLink(); }))
    return false;
  // Has to come before ExposeDiffModeParam, which takes the default of the mode parameter from the
  // link's current state.
  link->SetDiffMode(IsText(attributes, "mode", "diff"));
  // The results are kept in variables instead of being chained with &&, so that one bad setting
  // does not stop the others from being read and their errors from being logged.
  const bool formulaRead = ReadLinkResponse(*link, attributes);
  const bool reverseRead = ExposeReverseParam(*link, attributes, "");
  const bool enableRead = ExposeEnableParam(*link, attributes, "");
  link->SetNormalized(ReadBoolAttribute(attributes, "normalized"));
  // After a failure the link stays with the model, but its mode parameter is not exposed.
  if (!(formulaRead && reverseRead && enableRead))
    return false;
  return ExposeDiffModeParam(*link, attributes);
}

// Publishes the link's diff mode as a boolean parameter when the element gives an identifier for
// it. No identifier is not an error: the link simply keeps the mode its attributes set. The
// wrapper calls IsDiffMode and SetDiffMode on the link itself, so the parameter holds no copy of
// the mode.
template <class Link>
bool CSkinModelFactory::ExposeDiffModeParam(Link& link, const Attributes& attributes)
{
  const std::string id = ExposedSettingId(attributes, "mode");
  if (id.empty())
    return true;
  using CWrapper = DataModel::TCaptureValueWrapper<Link, DataModel::Objects::IConstParamInfo, CParamInfo, bool, bool>;
  auto* param = new CWrapper(&link, &Link::IsDiffMode, &Link::SetDiffMode);
  CParamInfo& info = param->GetWritableInfo();
  info.SetName(id.c_str());
  info.SetType(DataModel::Objects::kBoolean);
  info.SetMin(0.0);
  info.SetMax(1.0);
  // The two texts name the two states of the 0 to 1 range set above.
  info.SetValueToText(new DataModel::Objects::CEnumToText("normal;diff", 0, false), true);
  // An element with mode="diff" has already set the link, so the default becomes 1.0; without it
  // the default is 0.0.
  info.SetDefault(link.IsDiffMode() ? 1.0 : 0.0);
  // Read after the built-in description, so that attributes with the "mode." prefix can replace it
  // and are not overwritten by it.
  const bool described = ReadObjectInfoAttributes(info, attributes, "mode.", m_log);
  // AddParam stands first in the && so that the parameter is handed to the model even when its
  // description could not be read.
  return GetModel().AddParam(id.c_str(), static_cast<DataModel::ICaptureParam*>(param), &GetExposure(), kOwned) &&
         described;
}

bool CSkinModelFactory::CreateParamToStringLink(const Attributes& attributes)
{
  using DataModel::Objects::CCaptureParamToStringLink;
  CCaptureParamToStringLink* link = nullptr;
  System::IThreadInvoker* invoker = GetThreadInvoker();
  // Both ends start as null and are filled in by the queued SetSource and SetDestination commands.
  // The invoker is fetched beforehand so that the functor need not capture this.
  if (!CreateSingleLink<CCaptureParamToStringLink, DataModel::IConstCaptureParam, DataModel::ICaptureString>(
          attributes, link, [invoker] { return new CCaptureParamToStringLink(nullptr, nullptr, invoker); }))
    return false;
  const bool enableRead = ExposeEnableParam(*link, attributes, "");
  (void)ReadContentAttributes(link->GetConverter(), attributes, "");
  // The result depends on the enable parameter alone; the converter's content attributes do not
  // affect it.
  return enableRead;
}

bool CSkinModelFactory::CreateParamAnimatedLink(const Attributes& attributes)
{
  using DataModel::Objects::CCaptureParamTimeLink;
  CCaptureParamTimeLink* link = nullptr;
  System::ITimerProvider* timers = GetTimerProvider();
  if (!CreateSingleLink<CCaptureParamTimeLink, DataModel::IConstCaptureParam, DataModel::ICaptureParam>(
          attributes, link, [timers] { return new CCaptureParamTimeLink(timers); }))
    return false;
  const bool refreshRead = ExposeRefreshTimeParam(*link, attributes);
  // The value -1 stands for "not given": the link then keeps its own duration, and
  // duration_ms="-1" has the same effect as leaving the attribute out.
  const int duration = ReadIntAttribute(attributes, "duration_ms", -1);
  if (duration != -1)
    link->SetDuration(duration);
  const bool enableRead = ExposeEnableParam(*link, attributes, "");
  return refreshRead && enableRead;
}

// Unlike a link, a connection asks for the writable interface at both ends, because either
// parameter may have to take the other's value. Its ends come from id1 and id2, and its response
// from response_curve; a formula attribute is not read here.
bool CSkinModelFactory::CreateParamConnection(const Attributes& attributes)
{
  std::string first;
  std::string second;
  if (!ReadConnectionEnds(attributes, first, second))
    return false;
  auto* connection = new CCaptureParamConnection();
  GetModel().AddPausable(connection, kOwned);
  using Connect = TConnectCommand<CCaptureParamConnection, DataModel::ICaptureParam>;
  AddLinkCommand(new Connect(GetObjects(), connection, &CCaptureParamConnection::SetFirst, first.c_str()));
  AddLinkCommand(new Connect(GetObjects(), connection, &CCaptureParamConnection::SetSecond, second.c_str()));
  connection->SetResponseKind(ReadResponseAttribute(attributes, "response_curve"));
  connection->SetDiffMode(IsText(attributes, "mode", "diff"));
  // The constraint is on unless the element turns it off, while diff mode and normalization have
  // to be asked for.
  connection->SetConstraint(ReadDefaultTrueAttribute(attributes, "constraint"));
  const bool reverseRead = ExposeReverseParam(*connection, attributes, "");
  const bool enableRead = ExposeEnableParam(*connection, attributes, "");
  connection->SetNormalized(ReadBoolAttribute(attributes, "normalized"));
  if (!(reverseRead && enableRead))
    return false;
  return ExposeDiffModeParam(*connection, attributes);
}

// The link must already belong to the model, because it is not released here when an end is
// missing. In that case the trigger and capture settings have been applied, but no connection is
// queued and the enable parameter is not exposed.
template <class Source, class Destination, class Link>
bool CSkinModelFactory::ReadMultiLinkAttributes(const Attributes& attributes, Link& link)
{
  ReadTriggerAndCapture(link, attributes);
  std::string from;
  std::string to;
  if (!ReadLinkEnds(attributes, from, to))
    return false;
  // One command is queued per listed identifier: two in "from" and three in "to" make five
  // commands on the same link.
  ForEachListed(from, [&](const std::string& id) {
    AddLinkCommand(new TConnectCommand<Link, Source>(GetObjects(), &link, &Link::AddSource, id.c_str()));
  });
  ForEachListed(to, [&](const std::string& id) {
    AddLinkCommand(new TConnectCommand<Link, Destination>(GetObjects(), &link, &Link::AddDestination, id.c_str()));
  });
  return ExposeEnableParam(link, attributes, "");
}

// Reads the formula itself because this link class takes its preset response through
// SetResponseCurve, not the SetResponseKind that ReadLinkResponse calls. A bad end or formula does
// not end the handler: the remaining settings are still read, and the failures are combined in the
// result.
bool CSkinModelFactory::CreateParamMultiLink(const Attributes& attributes)
{
  auto* link = new CMultipleCaptureParamLink();
  GetModel().AddPausable(link, kOwned);
  const bool read = ReadMultiLinkAttributes<DataModel::IConstCaptureParam, DataModel::ICaptureParam>(attributes, *link);
  bool formulaRead = true;
  if (const char* formula = attributes.GetValue("formula"))
  {
    const char* variable = attributes.GetValue("variable");
    Math::IFunction* function = ::CreateFunctionFromFormula(formula, variable != nullptr ? variable : "x");
    formulaRead = function != nullptr;
    if (formulaRead)
      link->SetResponseFunction(function, true);
    else
      Error(kInvalidLinkFormula);
  }
  else
    link->SetResponseCurve(ReadResponseAttribute(attributes, "response_curve"));
  link->SetMuxFunction(GetParamMuxFunction(attributes));
  link->SetNormalized(ReadBoolAttribute(attributes, "normalized"));
  const bool reverseRead = ExposeReverseParam(*link, attributes, "");
  // Presence is tested separately because 0.0 is a valid limit and cannot also mean "none". With
  // trigger_min="0.2" the lower limit is switched on and set to 0.2; without the attribute the
  // link's own state is left alone. The upper limit works the same way.
  if (attributes.GetValue("trigger_min") != nullptr)
  {
    link->UseTriggerMin(true);
    link->SetTriggerMin(static_cast<float>(ReadDoubleAttribute(attributes, "trigger_min", 0.0)));
  }
  if (attributes.GetValue("trigger_max") != nullptr)
  {
    link->UseTriggerMax(true);
    link->SetTriggerMax(static_cast<float>(ReadDoubleAttribute(attributes, "trigger_max", 0.0)));
  }
  return read && reverseRead && formulaRead;
}

bool CSkinModelFactory::CreateCurveMultiLink(const Attributes& attributes)
{
  auto* link = new CMultipleCaptureCurveLink();
  GetModel().AddPausable(link, kOwned);
  const bool read = ReadMultiLinkAttributes<DataModel::IConstCaptureCurve, DataModel::ICaptureCurve>(attributes, *link);
  // The operation is destroyed when this handler returns, so SetOperation gets it by reference and
  // the link must not hold on to that reference. A null operation leaves the link's own in place.
  const std::unique_ptr<Math::TNFunctionsAggregate<Math::IFunction>> operation(CreateCurveMuxOperation(attributes));
  if (operation != nullptr)
    link->SetOperation(*operation);
  return read;
}

bool CSkinModelFactory::CreateStringMultiLink(const Attributes& attributes)
{
  auto* link = new CMultipleCaptureStringLink();
  GetModel().AddPausable(link, kOwned);
  const bool read = ReadMultiLinkAttributes<DataModel::IConstCaptureString, DataModel::ICaptureString>(attributes, *link);
  // A separator that is present but empty is still passed on; a missing one keeps the link's own.
  if (const char* separator = attributes.GetValue("separator"))
    link->SetSeparator(separator);
  return read;
}

// The names here have counterparts in RegisterPrePassHandlers. A new link element needs an entry
// in both, or its ends are not recorded as used and the objects they name may be skipped when the
// model is built.
void CSkinModelFactory::RegisterLinkHandlers()
{
  CSkinParser& parser = *m_parser;
  const auto add = [this, &parser](const char* name, bool (CSkinModelFactory::*handler)(const Attributes&)) {
    parser.AddStartElementHandler(name, new CStart(this, handler));
  };
  add("PARAM_LINK", &CSkinModelFactory::CreateParamLink);
  add("CURVE_LINK", &CSkinModelFactory::CreateCurveLink);
  add("SURFACE_LINK", &CSkinModelFactory::CreateSurfaceLink);
  add("STRING_LINK", &CSkinModelFactory::CreateStringLink);
  add("PROPERTY_LINK", &CSkinModelFactory::CreatePropertyLink);
  add("PARAM_MULTI_LINK", &CSkinModelFactory::CreateParamMultiLink);
  add("CURVE_MULTI_LINK", &CSkinModelFactory::CreateCurveMultiLink);
  add("STRING_MULTI_LINK", &CSkinModelFactory::CreateStringMultiLink);
  add("PARAM_TO_STRING_LINK", &CSkinModelFactory::CreateParamToStringLink);
  add("PARAM_ANIMATED_LINK", &CSkinModelFactory::CreateParamAnimatedLink);
  add("PARAM_CONNECTION", &CSkinModelFactory::CreateParamConnection);
}
} // namespace Korva::AppEngine

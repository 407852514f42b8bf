// What every parameter-bound element shares: the deferred bindings of its
// controls and viewers to model objects, the viewer configuration and
// control groups with their exposures, state images by name pieces, the
// pushed property, the default keys and the pixel attributes.
#include "Korva/AppEngine/Attributes/ModelAttributeReaders.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/Core/Values/CEnable.h"
#include "Korva/Core/Events/IUpdate.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/DataModel/Controls/CActionControl.h"
#include "Korva/DataModel/Controls/CBaseParamTextViewer.h"
#include "Korva/DataModel/Controls/CCurveViewer.h"
#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/DataModel/Controls/CSurfaceViewer.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableImageWidgetGraphics.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"

#include <memory>
#include <string>

namespace Korva::AppEngine {
namespace {
using Containers::IsAttributeTrue;
using DataModel::Objects::kBoolean;
using DataModel::Objects::kInteger;
using DataModel::Objects::kReal;

// Lets a control go of its model object when the skin is cleared, before
// the model that owns the object goes.
template <class Control>
class CDisconnectOnClear : public Core::ICommand
{
public:
  // Keeps a reference, so the control must still exist when the skin's clear commands run.
  explicit CDisconnectOnClear(Control& control) : m_control(control) {}
  void Execute() override { m_control.Disconnect(); }

private:
  Control& m_control;
};

// A null prefix counts as none, so "zoom" stays "zoom", while "x_" makes it "x_zoom". The name
// itself must not be null.
std::string Prefixed(const char* prefix, const char* name)
{
  return std::string(prefix != nullptr ? prefix : "") + name;
}

// The value of "<prefix><name>"; for "action_id", "<prefix>action" first.
const char* BindingId(const Containers::IConstNamedAttributes& attributes, const char* name, const char* prefix)
{
  // Compared as a string, since comparing the pointers would only tell whether both are the same
  // literal. An "action" attribute that is present but empty still wins over "action_id", as only
  // null is passed over.
  if (std::string(name) == "action_id")
    if (const char* action = attributes.GetValue(Prefixed(prefix, "action").c_str()))
      return action;
  // Null here means the skin asked for no binding, which QueueConnection accepts.
  return attributes.GetValue(Prefixed(prefix, name).c_str());
}

// Records both ends of a binding: a link command that looks the id up among the model's objects
// and calls connect, and a clear command that disconnects. The lookup waits for the link commands,
// so an element may name an object the skin defines further down. Object is the interface through
// which the control receives what was found.
template <class Control, class Object>
void QueueConnection(CSkinModelFactory& factory, ISkinUI& skin, Control& control,
                     void (Control::*connect)(Object&), const char* id)
{
  // Without an id neither command is queued. An empty id is not null and goes on to the lookup.
  if (id == nullptr)
    return;
  factory.AddLinkCommand(new TConnectByRefCommand<Control, Object>(factory.GetObjects(), &control, connect, id));
  // Queued now and not when the link succeeds, so Disconnect also runs on a control whose id was
  // never found and has to cope with that.
  skin.AddClearCommand(new CDisconnectOnClear<Control>(control));
}

// Runs a viewer's text update as an action.
class CUpdateCommand : public Core::ICommand
{
public:
  // Holds the viewer by reference, so the viewer must outlive the action that carries this
  // command.
  explicit CUpdateCommand(Core::IUpdate& target) : m_target(target) {}
  void Execute() override { m_target.Update(); }

private:
  Core::IUpdate& m_target;
};
} // namespace

void CSkinUIElementsHandler::ConnectParamControl(const char* name, DataModel::Controls::CParamControl& control,
                                                 const Attributes& attributes, const char* prefix)
{
  // A mapping change may alter the parameter's positions without a new
  // value: the control must still move.
  control.SetRefreshScheduler(m_modelFactory.GetThreadInvoker());
  // Asks for the writable ICaptureParam, as a control changes the value; the viewers below take
  // the const interface. The scheduler above is set even when there is no id, since the test for
  // one lies in QueueConnection.
  QueueConnection<DataModel::Controls::CParamControl, DataModel::ICaptureParam>(
      m_modelFactory, *m_skin, control, &DataModel::Controls::CParamControl::Connect,
      BindingId(attributes, name, prefix));
}

// Takes the writable parameter like ConnectParamControl, but sets no refresh scheduler.
void CSkinUIElementsHandler::ConnectParamTextControl(const char* name, DataModel::Controls::CParamTextControl& control,
                                                     const Attributes& attributes, const char* prefix)
{
  QueueConnection<DataModel::Controls::CParamTextControl, DataModel::ICaptureParam>(
      m_modelFactory, *m_skin, control, &DataModel::Controls::CParamTextControl::Connect,
      BindingId(attributes, name, prefix));
}

// Binds through the const interface and, like the text control, without a refresh scheduler.
void CSkinUIElementsHandler::ConnectParamTextViewer(const char* name, DataModel::Controls::CParamTextViewer& viewer,
                                                    const Attributes& attributes, const char* prefix)
{
  QueueConnection<DataModel::Controls::CParamTextViewer, DataModel::IConstCaptureParam>(
      m_modelFactory, *m_skin, viewer, &DataModel::Controls::CParamTextViewer::Connect,
      BindingId(attributes, name, prefix));
}

// The viewer gets the thread invoker as its refresh scheduler before the connection is queued, so
// it is in place by the time the parameter arrives.
void CSkinUIElementsHandler::ConnectParamViewer(const char* name, DataModel::Controls::CParamViewer& viewer,
                                                const Attributes& attributes, const char* prefix)
{
  viewer.SetRefreshScheduler(m_modelFactory.GetThreadInvoker());
  QueueConnection<DataModel::Controls::CParamViewer, DataModel::IConstCaptureParam>(
      m_modelFactory, *m_skin, viewer, &DataModel::Controls::CParamViewer::Connect,
      BindingId(attributes, name, prefix));
}

// Works as for a parameter viewer, with a curve as the object looked up.
void CSkinUIElementsHandler::ConnectCurveViewer(const char* name, DataModel::Controls::CCurveViewer& viewer,
                                                const Attributes& attributes, const char* prefix)
{
  viewer.SetRefreshScheduler(m_modelFactory.GetThreadInvoker());
  QueueConnection<DataModel::Controls::CCurveViewer, DataModel::IConstCaptureCurve>(
      m_modelFactory, *m_skin, viewer, &DataModel::Controls::CCurveViewer::Connect,
      BindingId(attributes, name, prefix));
}

// Works as for a parameter viewer, with a surface as the object looked up.
void CSkinUIElementsHandler::ConnectSurfaceViewer(const char* name, DataModel::Controls::CSurfaceViewer& viewer,
                                                  const Attributes& attributes, const char* prefix)
{
  viewer.SetRefreshScheduler(m_modelFactory.GetThreadInvoker());
  QueueConnection<DataModel::Controls::CSurfaceViewer, DataModel::IConstCaptureSurface>(
      m_modelFactory, *m_skin, viewer, &DataModel::Controls::CSurfaceViewer::Connect,
      BindingId(attributes, name, prefix));
}

// When the name is "action_id", BindingId also accepts the short "action" form, so with the prefix
// "x_" the skin may write "x_action" or "x_action_id".
void CSkinUIElementsHandler::ConnectActionControl(const char* name, DataModel::Controls::CActionControl& control,
                                                  const Attributes& attributes, const char* prefix)
{
  QueueConnection<DataModel::Controls::CActionControl, DataModel::Objects::IConstAction>(
      m_modelFactory, *m_skin, control, &DataModel::Controls::CActionControl::Connect,
      BindingId(attributes, name, prefix));
}

namespace {
// A configuration takes the parameter information it follows.
class CConfigInfoAccess
{
public:
  // QueueConnection needs one type with a Connect for the exact object type and a Disconnect. This
  // adapter offers that pair and passes both on to the configuration.
  explicit CConfigInfoAccess(DataModel::Controls::CParamViewerConfig& config) : m_config(config) {}
  void Connect(DataModel::Objects::IConstParamInfo& info) { m_config.Connect(info); }
  void Disconnect() { m_config.Disconnect(); }

private:
  DataModel::Controls::CParamViewerConfig& m_config;
};
} // namespace

void CSkinUIElementsHandler::ConnectParamViewerConfig(DataModel::Controls::CParamViewerConfig& config,
                                                      const Attributes& attributes, const char* prefix)
{
  // Looked up before anything is made, so that an element without the attribute gets neither a
  // scheduler nor an adapter.
  const char* id = BindingId(attributes, "param_info_id", prefix);
  if (id == nullptr)
    return;
  config.SetRefreshScheduler(m_modelFactory.GetThreadInvoker());
  auto* access = new CConfigInfoAccess(config);
  // The adapter has to live beyond this call, because the link command keeps its address and the
  // clear command a reference to it. It is therefore handed to the model and not deleted here.
  m_modelFactory.GetModel().AddOwnedObject(new CoreUtilities::TDestroyAdapter<CConfigInfoAccess>(access));
  QueueConnection<CConfigInfoAccess, DataModel::Objects::IConstParamInfo>(m_modelFactory, *m_skin, *access,
                                                                          &CConfigInfoAccess::Connect, id);
}

// Applies the attributes to the configuration and exposes only the reverse switch, whose outcome
// is the only one returned. The other settings cannot fail: a missing attribute gives its default.
bool CSkinUIElementsHandler::ReadViewerConfigAttributes(DataModel::Controls::IParamViewerConfig& config,
                                                        const Attributes& attributes, const char* prefix)
{
  // Returns a temporary string, so the c_str() taken from it is good only within the call it is
  // passed to and must not be kept.
  const auto name = [prefix](const char* attribute) { return Prefixed(prefix, attribute); };
  const int positions = Containers::GetIntAttribute(attributes, name("positions_count").c_str(), -1);
  // A count of -1 stands for a missing attribute and leaves the configuration's own. Other values
  // below 1 become 0, so -5 gives 0 and 16 stays 16; the current and the default count are set
  // alike.
  if (positions != -1)
  {
    config.SetPositionsCount(positions < 1 ? 0 : positions);
    config.SetDefaultPositionsCount(positions < 1 ? 0 : positions);
  }
  config.SetFixedPositionsCount(IsAttributeTrue(attributes, name("fixed_positions_count").c_str()));
  config.SetResponseCurve(ReadResponseAttribute(attributes, name("response_curve").c_str()));
  // The null prefix is turned into an empty string before it is passed on.
  const bool reversed = m_modelFactory.ExposeReverseParam(config, attributes, prefix != nullptr ? prefix : "");
  config.SetZoom(Containers::GetDoubleAttribute(attributes, name("zoom").c_str(), 1.0));
  config.SetOffset(Containers::GetDoubleAttribute(attributes, name("offset").c_str(), 0.0));
  config.SetPositionsZoomEnabled(IsAttributeTrue(attributes, name("enable_positions_zoom").c_str()));
  config.SetPositionsZoomBaseFactor(
      Containers::GetIntAttribute(attributes, name("positions_zoom_base_factor").c_str(), 1));
  config.SetMaxPositionsZoom(Containers::GetIntAttribute(attributes, name("max_positions_zoom").c_str(), -1));
  config.SetLogScale(Containers::AttributeEquals(attributes, name("scale").c_str(), "log"));
  // On unless the attribute says false, whereas the switches read with IsAttributeTrue above are
  // off unless it says true.
  config.SetUseParameterCurve(!Containers::IsAttributeFalse(attributes, name("use_parameter_curve").c_str()));
  return reversed;
}

// Reads the attributes first, so that the properties exposed afterwards start from the configured
// values. The change events keep them in step when the configuration is altered from elsewhere,
// such as by a gesture.
bool CSkinUIElementsHandler::ReadAndExposeViewerConfig(DataModel::Controls::IParamViewerConfig& config,
                                                       const Attributes& attributes, const char* prefix)
{
  bool result = ReadViewerConfigAttributes(config, attributes, prefix);
  const char* id = attributes.GetValue("id");
  // Without an id there is no name to expose under, so the configuration is read and nothing more;
  // that is no failure.
  if (id == nullptr || *id == '\0')
    return result;
  // Kept as locals because the descriptions below hold only pointers into these names.
  const std::string positions = Prefixed(prefix, "positions_count");
  const std::string zoom = Prefixed(prefix, "zoom");
  const std::string offset = Prefixed(prefix, "offset");
  // Limits the exposed zoom and nothing else: the "zoom" attribute was applied above without being
  // checked against it.
  const double maxZoom = Containers::GetDoubleAttribute(attributes, Prefixed(prefix, "max_zoom").c_str(), 10.0);
  auto* target = &config;
  // Parameters carry doubles, so the count is converted on the way out and rounded on the way in:
  // 7.5 sets 8 positions.
  result = ExposeParam(
               m_modelFactory, id, attributes,
               {positions.c_str(), nullptr, CExposedParam::kParameter, kInteger, 0, 2147483647,
                double(config.GetZoomedPositionsCount())},
               [target] { return double(target->GetPositionsCount()); },
               [target](double value) { target->SetPositionsCount(RoundHalfAway(value)); },
               &config.GetConfigChangedEvent()) &&
           result;
  result = ExposeParam(
               m_modelFactory, id, attributes,
               {zoom.c_str(), nullptr, CExposedParam::kParameter, kReal, 1, maxZoom, config.GetZoom()},
               [target] { return target->GetZoom(); }, [target](double value) { target->SetZoom(value); },
               &config.GetZoomChangedEvent()) &&
           result;
  // Covers 0 to 1 and is exposed as an object, whereas the count and the zoom are exposed as
  // parameters.
  result = ExposeParam(
               m_modelFactory, id, attributes,
               {offset.c_str(), nullptr, CExposedParam::kObject, kReal, 0, 1, config.GetOffset()},
               [target] { return target->GetOffset(); }, [target](double value) { target->SetOffset(value); },
               &config.GetOffsetChangedEvent()) &&
           result;
  return result;
}

// Does for a control what the pads need per axis: configuration, fine ratio, capture and state,
// all under the same prefix, so "x_" reads "x_fine_ratio". A missing ratio is 10.
bool CSkinUIElementsHandler::ReadParamControlAttributes(DataModel::Controls::CParamControl& control,
                                                        const Attributes& attributes, const char* prefix)
{
  bool result = ReadAndExposeViewerConfig(control, attributes, prefix);
  control.SetFineFactor(Containers::GetIntAttribute(attributes, Prefixed(prefix, "fine_ratio").c_str(), 10));
  // The skin's capture takes the control's gestures; its two halves go
  // around the control's own properties, so those see the skin capturing
  // for the whole of a gesture.
  m_skin->AddCaptureSourceBegin(&control);
  result = ExposeControlState(control, attributes, prefix) && result;
  m_skin->AddCaptureSourceEnd(&control);
  return result;
}

// Adds the viewer's position as "value" to the configuration's properties. It takes no prefix, so
// it suits an element with a single viewer.
bool CSkinUIElementsHandler::ReadParamViewerAttributes(DataModel::Controls::CParamViewer& viewer,
                                                       const Attributes& attributes)
{
  bool result = ReadAndExposeViewerConfig(viewer, attributes, nullptr);
  const char* id = attributes.GetValue("id");
  if (id == nullptr || *id == '\0')
    return result;
  auto* target = &viewer;
  // The setter is null because the position follows the bound parameter and is only shown; the
  // event tells the property when to read it again.
  return ExposeParam(
             m_modelFactory, id, attributes,
             {"value", nullptr, CExposedParam::kObject, kReal, 0, 1, viewer.GetPosition(), nullptr, nullptr, true},
             [target] { return target->GetPosition(); }, nullptr, &viewer.GetPositionChangedEvent()) &&
         result;
}

// Goes through the states and gives the graphics an image and its mouse mask for those the skin
// names. For the hover state the pieces are "image" and "_hover".
void CSkinUIElementsHandler::ReadStateImages(DataModel::GUIWidgets::CPushableImageWidgetGraphics& graphics,
                                             const Attributes& attributes)
{
  namespace Pushable = DataModel::GUIWidgets::PushableWidget;
  const std::pair<const char*, int> states[] = {{nullptr, Pushable::kNormal},
                                                {"_disabled", Pushable::kDisabled},
                                                {"_hover", Pushable::kHovered},
                                                {"_focus", Pushable::kFocused},
                                                {"_pushed", Pushable::kPushed}};
  for (const auto& [suffix, state] : states)
  {
    const std::vector<const char*> pieces =
        suffix == nullptr ? std::vector<const char*>{"image"} : std::vector<const char*>{"image", suffix};
    // The mask is read from the same pieces as the image and only when there is one, so a mask
    // without its image has no effect.
    if (Graphics::ISharedImageResource* image = suffix == nullptr ? ReadImage(attributes, "image")
                                                                  : ReadImage(attributes, pieces))
      graphics.SetImage(state, image, ReadMouseMask(attributes, pieces));
  }
  // Comes after the loop because the size is taken from the images set there.
  graphics.SizeToImages();
}

// Read-only for the skin: there is no setter, and the pushed event drives the updates. The value
// is 0 or 1, in the order of the names "up" and "down". An element without an id exposes nothing
// and succeeds.
bool CSkinUIElementsHandler::ExposePushed(DataModel::GUIWidgets::CPushableWidgetState& state,
                                          const Attributes& attributes)
{
  const char* id = attributes.GetValue("id");
  if (id == nullptr || *id == '\0')
    return true;
  auto* target = &state;
  return ExposeParam(
      m_modelFactory, id, attributes,
      {"pushed", "Pushed", CExposedParam::kObject, kBoolean, 0, 1, state.IsPushed() ? 1.0 : 0.0, "up;down", nullptr,
       true},
      [target] { return target->IsPushed() ? 1.0 : 0.0; }, nullptr, &state.GetPushedChangedEvent());
}

bool CSkinUIElementsHandler::ExposeUpdateAction(Core::IUpdate& viewer, const Attributes& attributes)
{
  const char* id = attributes.GetValue("id");
  if (id == nullptr || *id == '\0')
    return true;
  // For the id "gain" the action is "gain.Update". It is made only if the skin refers to that
  // name, so unused viewers cost no action.
  const std::string name = std::string(id) + ".Update";
  if (!IsReferenced(name))
    return true;
  auto* action = new DataModel::Objects::CAction(new CUpdateCommand(viewer), true);
  action->GetWritableInfo().SetName("Invalidate");
  // A refused action (a name already taken) is no failure of the element.
  (void)m_modelFactory.GetModel().AddAction(name.c_str(), static_cast<DataModel::Objects::IConstAction*>(action), &m_modelFactory.GetExposure(), 1);
  return true;
}

// The prefix gives the keys an enable property of their own, apart from the per-axis ones that
// BindPadAxes exposes under "x_", "y_" and "z_".
bool CSkinUIElementsHandler::ReadDefaultKeys(Core::CEnable& keys, const Attributes& attributes)
{
  return m_modelFactory.ExposeEnableParam(keys, attributes, "default_keys_");
}

// Any value other than "ctrl", and a missing attribute, gives 0. Callers pass the result straight
// to SetResetModifierKey.
int CSkinUIElementsHandler::ReadResetModifier(const Attributes& attributes)
{
  return Containers::AttributeEquals(attributes, "reset_modifier_key", "ctrl") ? 3 : 0;
}

// Returns device pixels, with -1 kept as the mark for "not given". A default other than -1 is
// scaled just like a written value: 15 at a scale of 1.25 is 18.75 and gives 19.
int CSkinUIElementsHandler::ReadScaledPixels(const Attributes& attributes, const char* name, int defaultValue)
{
  const int pixels = Containers::GetIntAttribute(attributes, name, defaultValue);
  // The mark must bypass the scaling: at 1.5 it would become -1.5 and round to -2, and callers
  // that test for -1 would take it for a real range.
  return pixels == -1 ? -1 : RoundHalfAway(pixels * PixelScale());
}
} // namespace Korva::AppEngine

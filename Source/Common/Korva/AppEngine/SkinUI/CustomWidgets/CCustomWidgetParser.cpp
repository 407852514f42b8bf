/*
 * Makes custom widgets through a factory and ties them to the model in separate stages.
 * PreParseElement connects a short-lived widget to a pre-processing connection and throws it away.
 * ParseElement makes the lasting widget, works out its size, places its wrapper and queues a
 * CCustomWidgetConnect. That command makes the real connection later, offering the parent widget
 * to it under a reserved name. The command and the disconnect handler refer to the wrapper without
 * owning it, so it has to outlive both.
 */
#include "Korva/AppEngine/SkinUI/CustomWidgets/CCustomWidgetParser.h"

#include "Korva/AppEngine/CustomActions/CLinkAppModel.h"
#include "Korva/AppEngine/ObjectsDictionary/IAppObjectsDictionary.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/CustomWidgets/CCustomWidgetWrapper.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/Runtime/CDynamicObject.h"

#include <algorithm>
#include <memory>

namespace Korva::AppEngine {
namespace {
constexpr char kWidgetInterfaceId[] = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";

// Lets the model disconnect the wrapper's widget without owning the wrapper.
class CWrapperDisconnect : public Core::IDisconnect
{
public:
  // Holds a plain reference, so the wrapper must still exist when the model disconnects.
  explicit CWrapperDisconnect(CCustomWidgetWrapper& wrapper) : m_wrapper(wrapper) {}
  void Disconnect() override { m_wrapper.Disconnect(); }

private:
  CCustomWidgetWrapper& m_wrapper;
};

// Sets a widget's log for the time of one call.
class CScopedWidgetLog
{
public:
  // SetMessageLog returns the log it replaces; the destructor puts that one back on whichever path
  // the scope is left.
  CScopedWidgetLog(ICustomWidget& widget, Core::IMessageLog* log) : m_widget(widget), m_previous(widget.SetMessageLog(log))
  {}
  ~CScopedWidgetLog() { m_widget.SetMessageLog(m_previous); }
  CScopedWidgetLog(const CScopedWidgetLog&) = delete;
  CScopedWidgetLog& operator=(const CScopedWidgetLog&) = delete;

private:
  ICustomWidget& m_widget;
  Core::IMessageLog* m_previous;
};
} // namespace

CCustomWidgetParser::CCustomWidgetParser(const ICustomWidgetFactory* factory, bool owned,
                                         CSkinUIElementsHandler& handler, const char* name)
    : m_factory(factory, owned ? 1 : 0), m_handler(handler), m_name(name != nullptr ? name : "")
{}

void CCustomWidgetParser::ReportNoWidget() const
{
  if (Core::IMessageLog* log = m_handler.GetMessageLog())
    log->AddMessage(Core::IMessageLog::kError, (m_name + ": the custom widget could not be created").c_str(), 0);
}

bool CCustomWidgetParser::PreParseElement(const Containers::IConstNamedAttributes& attributes)
{
  // Read before the widget is made, so the drag and drop ids are handled even when the factory
  // gives nothing.
  const bool ids = m_handler.PreParseDragAndDropIds(attributes);
  std::unique_ptr<CCustomWidgetWrapper> wrapper;
  if (m_factory.Get() != nullptr)
    if (ICustomWidget* widget = m_factory->CreateWidget(attributes))
      wrapper = std::make_unique<CCustomWidgetWrapper>(widget);
  if (wrapper == nullptr)
  {
    ReportNoWidget();
    return false;
  }
  // The wrapper is declared ahead of the scoped log and so is destroyed after it; the log's
  // destructor still calls the widget.
  ICustomWidget& widget = *wrapper->GetCustomWidget();
  // Objects that do not exist yet raise no errors here.
  CScopedWidgetLog silent(widget, nullptr);
  // The outcome of this trial connection is ignored, as it may fail merely because objects are
  // still to come. The method's result then rests on the drag and drop ids alone.
  CPreProGuiConnect connection(m_handler.GetModelFactory(), nullptr, wrapper.get());
  (void)widget.Connect(connection);
  widget.Disconnect();
  return ids;
}

bool CCustomWidgetParser::ParseElement(const Containers::IConstNamedAttributes& attributes)
{
  m_handler.ReadCommonAttributes(attributes, false);
  ICustomWidget* widget = m_factory.Get() != nullptr ? m_factory->CreateWidget(attributes) : nullptr;
  // A wrapper is made even without a widget, so the element still goes through sizing and placing;
  // only the result at the end turns false.
  auto* wrapper = new CCustomWidgetWrapper(widget);
  CSkinModelFactory& factory = m_handler.GetModelFactory();
  if (widget != nullptr)
  {
    factory.AddLinkCommand(new CCustomWidgetConnect(factory, *wrapper));
    factory.GetModel().AddDisconnectHandler(new CWrapperDisconnect(*wrapper), 1);
  }
  else
    ReportNoWidget();
  ICustomNative2DRenderer* renderer = widget != nullptr ? widget->GetRenderer() : nullptr;
  // Without a renderer the preferred size is 0, a real size; -1 from a renderer means it has no
  // preference.
  const int preferredWidth = renderer != nullptr ? renderer->GetWidth() : 0;
  const int preferredHeight = renderer != nullptr ? renderer->GetHeight() : 0;
  const double widthAttribute = Containers::GetDoubleAttribute(attributes, "width", -1);
  const double heightAttribute = Containers::GetDoubleAttribute(attributes, "height", -1);
  Containers::CNamedAttributes completed;
  completed = attributes;
  // The preferred size is filled in as if the skin had given it. With a renderer of 120 by 40 and
  // only height="60" in the skin, the completed attributes hold 120 and 60, and the wrapper
  // becomes 120 by 60. With no preference the attribute stays absent.
  if (attributes.GetValue("width") == nullptr && preferredWidth != -1)
    completed.SetValue("width", std::to_string(preferredWidth).c_str());
  if (attributes.GetValue("height") == nullptr && preferredHeight != -1)
    completed.SetValue("height", std::to_string(preferredHeight).c_str());
  // Fractions are cut off, so 80.7 gives 80. A width of -1 counts as not given and falls back to
  // the preferred one.
  const int width = static_cast<int>(widthAttribute) != -1 ? static_cast<int>(widthAttribute) : preferredWidth;
  const int height = static_cast<int>(heightAttribute) != -1 ? static_cast<int>(heightAttribute) : preferredHeight;
  // A size still at -1 here becomes 0 for the wrapper, while width and height keep the -1 for the
  // fit flags below.
  wrapper->SetSize(Core::C2DSize(std::max(width, 0), std::max(height, 0)));
  const bool mouseSensitive = widget != nullptr && widget->GetMouseHandler() != nullptr;
  // Without a preferred size (and without a size given) the layout sizes it.
  const bool fitWidth = width != -1;
  const bool fitHeight = height != -1;
  const bool placed =
      m_handler.ReadWidgetAttributes(wrapper, completed, mouseSensitive, true, fitWidth, fitHeight, true);
  return placed && widget != nullptr;
}

bool CCustomWidgetConnect::Execute()
{
  ICustomWidget* widget = m_wrapper.GetCustomWidget();
  if (widget == nullptr)
    return false;
  GUI::IWidget* host = m_wrapper.GetParentWidget();
  CLinkGuiConnect connection(m_factory, host, &m_wrapper);
  IAppObjectsDictionary& objects = m_factory.GetObjects();
  bool offered = false;
  // A skin's own object of that name stays: the widget then sees that one.
  if (host != nullptr && objects.GetObject(CCustomWidgetParser::kCurrentWidgetId) == nullptr)
  {
    // The host is wrapped as borrowed, so removing this object from the dictionary does not delete
    // the widget.
    auto* current = new Runtime::CDynamicObject();
    current->AddInterface(new Core::TOwnership<GUI::IWidget>(host, Core::TOwnership<GUI::IWidget>::Borrowed),
                          kWidgetInterfaceId);
    // Only a successful add is noted, so the removal below cannot take out an object that was not
    // put there here.
    offered = objects.AddObject(CCustomWidgetParser::kCurrentWidgetId, current, true);
  }
  bool connected = false;
  {
    // The widget has the factory's log for this call only; the inner scope puts the earlier one
    // back before the host object is removed.
    CScopedWidgetLog log(*widget, m_factory.GetMessageLog());
    connected = widget->Connect(connection);
  }
  // The name has to be free again for the next custom widget: if it stayed, the check above would
  // find this host and not offer the next widget its own.
  if (offered)
    objects.RemoveObject(CCustomWidgetParser::kCurrentWidgetId);
  return connected;
}
} // namespace Korva::AppEngine

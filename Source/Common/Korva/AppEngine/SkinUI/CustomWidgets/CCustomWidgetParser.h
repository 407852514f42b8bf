#pragma once

#include "Korva/AppEngine/SkinUI/CustomWidgets/ICustomWidget.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"

#include <string>

namespace Korva::AppEngine {
class CCustomWidgetWrapper;
class CSkinModelFactory;
class CSkinUIElementsHandler;

// The element of one registered custom widget factory. In the pre-pass a
// temporary widget connects through a recording connection (every object it
// asks for joins the model's exposure) and goes at once; in the second pass
// the widget is wrapped in a light widget, sized from "width" and "height"
// or its renderer's preferred size, and connected to the model in the link
// stage of the build.
//
// A factory that makes no widget fails the element with an error: in the
// pre-pass (which fails the skin), and in the second pass, where the element
// keeps a placeholder that holds no widget, so that its levels stay paired,
// and nothing is connected. GUI thread, during a load.
class CCustomWidgetParser
{
public:
  static constexpr char kCurrentWidgetId[] = "korvaUI.current_widget";

  CCustomWidgetParser(const ICustomWidgetFactory* factory, bool owned, CSkinUIElementsHandler& handler,
                      const char* name);
  CCustomWidgetParser(const CCustomWidgetParser&) = delete;
  CCustomWidgetParser& operator=(const CCustomWidgetParser&) = delete;

  bool PreParseElement(const Containers::IConstNamedAttributes& attributes);
  bool ParseElement(const Containers::IConstNamedAttributes& attributes);
  const std::string& GetName() const { return m_name; }
  const ICustomWidgetFactory* GetFactory() const { return m_factory.Get(); }

private:
  void ReportNoWidget() const;

  Core::TOwnership<const ICustomWidgetFactory> m_factory;
  CSkinUIElementsHandler& m_handler;
  std::string m_name;
};

// Connects a wrapped custom widget to the built model, in the link stage.
// While its Connect runs, "korvaUI.current_widget" offers the wrapper's
// host widget; no other widget ever sees it. Neither target is owned.
class CCustomWidgetConnect : public Core::TIReturnCommand<bool>
{
public:
  CCustomWidgetConnect(CSkinModelFactory& factory, CCustomWidgetWrapper& wrapper)
      : m_factory(factory), m_wrapper(wrapper)
  {}
  bool Execute() override;

private:
  CSkinModelFactory& m_factory;
  CCustomWidgetWrapper& m_wrapper;
};
} // namespace Korva::AppEngine

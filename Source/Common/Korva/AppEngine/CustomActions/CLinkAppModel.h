#pragma once

#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"

namespace Korva::AppEngine {
class ICustomActionHost;

// What actions connect to once the model is built: the model's objects and
// thread.
class CLinkAppModel : public virtual IAppModelConnect
{
public:
  explicit CLinkAppModel(ICustomActionHost& host) : m_host(host) {}
  Runtime::IDynamicObject* GetObject(const char* id) override;
  System::IThreadInvoker* GetThreadInvoker() override;
  System::ITimerProvider* GetTimerProvider() override;
  IFileDropHandlers* GetFileDropHandlers() override;

protected:
  ICustomActionHost& GetHost() const { return m_host; }

private:
  ICustomActionHost& m_host;
};

// What actions connect to in the pre-processing pass, before the model's
// objects exist: every identifier looked up joins the exposure set, so the
// object is made even where the set would leave it out, and every lookup
// fails (silently: the action holds no log then).
class CPreProAppModel : public CLinkAppModel
{
public:
  using CLinkAppModel::CLinkAppModel;
  Runtime::IDynamicObject* GetObject(const char* id) override;
  IFileDropHandlers* GetFileDropHandlers() override { return nullptr; }
};

// The same two for a custom widget, which also learns its widget.
class CLinkGuiConnect : public CLinkAppModel, public virtual IAppGuiConnect
{
public:
  CLinkGuiConnect(ICustomActionHost& host, GUI::IWidget* widget, IAppGuiNotifier* notifier = nullptr)
      : CLinkAppModel(host), m_widget(widget), m_notifier(notifier)
  {}
  GUI::IWidget* GetWidget() override { return m_widget; }
  IAppGuiNotifier* GetNotifier() override { return m_notifier; }

private:
  GUI::IWidget* m_widget;      // not owned
  IAppGuiNotifier* m_notifier; // not owned
};

class CPreProGuiConnect : public CPreProAppModel, public virtual IAppGuiConnect
{
public:
  CPreProGuiConnect(ICustomActionHost& host, GUI::IWidget* widget, IAppGuiNotifier* notifier = nullptr)
      : CPreProAppModel(host), m_widget(widget), m_notifier(notifier)
  {}
  GUI::IWidget* GetWidget() override { return m_widget; }
  IAppGuiNotifier* GetNotifier() override { return m_notifier; }

private:
  GUI::IWidget* m_widget;      // not owned
  IAppGuiNotifier* m_notifier; // not owned
};
} // namespace Korva::AppEngine

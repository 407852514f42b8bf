/*
 * Turns a ';'-separated list of object ids into drag data for a widget. Execute wraps each object
 * it finds in a data provider, registers that with the capture and passes its ownership to the
 * model, then adds the capture to the widget. A bad id is logged and skipped, so the good ones are
 * still connected, but the result is false.
 */
#include "Korva/AppEngine/SkinUI/Connections/CDragSourcesConnect.h"

#include "Korva/AppEngine/GUIActions/CObjectDataProvider.h"
#include "Korva/AppEngine/ObjectsDictionary/IAppObjectsDictionary.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/AppEngine/WidgetBindings/CModelDragSourceCapture.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/GUI/Interfaces/IWidgetBase.h"

#include <algorithm>
#include <memory>

namespace Korva::AppEngine {
namespace {
// The ';'-separated pieces of text, each trimmed of spaces.
std::vector<std::string> Split(const std::string& text)
{
  // Empty pieces are kept so that positions still match between two lists: "a;;c" gives "a", ""
  // and "c".
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // The <= lets a trailing ';' give a last empty piece: "a;" has size 2, and start 2 still runs
  // once.
  while (start <= text.size())
  {
    const std::size_t end = std::min(text.find(';', start), text.size());
    std::string piece = text.substr(start, end - start);
    const std::size_t first = piece.find_first_not_of(' ');
    const std::size_t last = piece.find_last_not_of(' ');
    pieces.push_back(first == std::string::npos ? std::string() : piece.substr(first, last - first + 1));
    start = end + 1;
  }
  return pieces;
}
} // namespace

CDragSourcesConnect::CDragSourcesConnect(CSkinModel& model, const IConstAppObjectsDictionary& objects,
                                         Core::IMessageLog* log, CModelDragSourceCapture& source,
                                         GUI::IWidgetBase& widget, const char* ids, const char* applicativeTypes,
                                         const char* context, bool resetOnMove)
    : m_model(model), m_objects(objects), m_log(log), m_source(source), m_widget(widget),
      m_ids(ids != nullptr ? ids : ""), m_applicativeTypes(applicativeTypes != nullptr ? applicativeTypes : ""),
      m_context(context != nullptr ? context : ""), m_resetOnMove(resetOnMove)
{}

void CDragSourcesConnect::Error(const std::string& text) const
{
  if (m_log != nullptr)
    m_log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
}

bool CDragSourcesConnect::Execute()
{
  if (m_ids.empty())
  {
    Error("drag_source_ids string is empty");
    return false;
  }
  // Split would turn an empty text into one empty type, so that case is kept apart and leaves
  // applicativeType untouched.
  const std::vector<std::string> types =
      m_applicativeTypes.empty() ? std::vector<std::string>{} : Split(m_applicativeTypes);
  const std::vector<std::string> ids = Split(m_ids);
  bool connected = true;
  for (std::size_t index = 0; index < ids.size(); ++index)
  {
    const std::string& id = ids[index];
    if (id.empty())
      continue;
    Runtime::IDynamicObject* object = m_objects.GetObject(id.c_str());
    if (object == nullptr)
    {
      Error(id + ": Unknown identifier (object does not exist).");
      connected = false;
      continue;
    }
    auto provider = std::make_unique<CObjectDataProvider>();
    provider->copyContext = m_context.c_str();
    // With fewer types than ids the last type repeats: ids "a;b;c" with types "x;y" give c the
    // type y.
    if (!types.empty())
      provider->applicativeType = types[std::min(index, types.size() - 1)].c_str();
    provider->SetObject(object);
    if (!provider->CanWrite() || !m_source.AddDataProvider(provider.get()))
    {
      Error(id + ": cannot use as drag source, object is not serializable.");
      connected = false;
      continue;
    }
    // The capture was given a raw pointer, so the provider has to live on; release hands it to the
    // model's owned objects. A refused provider never gets here and is freed by its unique_ptr.
    m_model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CObjectDataProvider>(provider.release()));
    if (m_resetOnMove)
    {
      auto* cleanup = new CModelDragSourceCapture::CMoveCleanup(*object, &m_model);
      m_model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CModelDragSourceCapture::CMoveCleanup>(cleanup));
      m_source.AddMoveListener(cleanup);
    }
  }
  // AddDragSource stands first so that the widget gets the capture even when an id has failed.
  return m_widget.AddDragSource(&m_source) && connected;
}
} // namespace Korva::AppEngine

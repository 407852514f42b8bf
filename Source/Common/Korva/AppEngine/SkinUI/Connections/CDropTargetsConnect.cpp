/*
 * Fills a widget's drop target with receivers for the objects named in ';'-separated id lists.
 * Execute looks up the optional alive parameter, then makes a data receiver for each id it can
 * resolve and, when SetFileOptions has turned files on, a second one through AddFileReceiver.
 * Types, path ids and name ids are matched to the objects by position in their lists. A failed
 * lookup is kept in the result but does not end the work, so the remaining ids are still bound and
 * the target is still attached. SetFileOptions has to come before Execute, which reads its
 * settings.
 */
#include "Korva/AppEngine/SkinUI/Connections/CDropTargetsConnect.h"

#include "Korva/AppEngine/GUIActions/CObjectDataReceiver.h"
#include "Korva/AppEngine/ObjectsDictionary/IAppObjectsDictionary.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinUI/Connections/CObjectFileDataReceiver.h"
#include "Korva/AppEngine/WidgetBindings/CModelDropTargetCapture.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/GUI/Interfaces/IWidgetBase.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Korva::AppEngine {
namespace {
// The ';'-separated pieces of text, each trimmed of spaces; none for an
// empty text.
std::vector<std::string> Split(const std::string& text)
{
  std::vector<std::string> pieces;
  if (text.empty())
    return pieces;
  std::size_t start = 0;
  // The bound is inclusive so that a trailing separator yields a last, empty piece: "a; b;" gives
  // "a", "b" and "". Empty pieces are kept because callers pair the lists by position; dropping
  // one would shift all later entries.
  while (start <= text.size())
  {
    const std::size_t end = std::min(text.find(';', start), text.size());
    const std::string piece = text.substr(start, end - start);
    const std::size_t first = piece.find_first_not_of(' ');
    const std::size_t last = piece.find_last_not_of(' ');
    // A piece of spaces only has no first character to keep and becomes an empty string. Tabs are
    // not trimmed.
    pieces.push_back(first == std::string::npos ? std::string() : piece.substr(first, last - first + 1));
    start = end + 1;
  }
  return pieces;
}

constexpr int kCopy = 1;
constexpr int kCopyOrMove = 3;
} // namespace

CDropTargetsConnect::CDropTargetsConnect(CSkinModel& model, const IConstAppObjectsDictionary& objects,
                                         Core::IMessageLog* log, CModelDropTargetCapture& target,
                                         GUI::IWidgetBase& widget, const char* ids, const char* applicativeTypes,
                                         const char* context, const char* alive)
    : m_model(model), m_objects(objects), m_log(log), m_target(target), m_widget(widget),
      m_ids(ids != nullptr ? ids : ""), m_applicativeTypes(applicativeTypes != nullptr ? applicativeTypes : ""),
      m_context(context != nullptr ? context : ""), m_alive(alive != nullptr ? alive : "")
{}

// Null types and empty types differ: null leaves files off, while an empty string turns them on
// with no restriction on the type. The texts are copied, so the caller's buffers may go
// afterwards.
void CDropTargetsConnect::SetFileOptions(const char* types, const char* pathIds, const char* nameIds,
                                         const char* roots)
{
  m_takesFiles = types != nullptr;
  m_fileTypes = types != nullptr ? types : "";
  m_filePathIds = pathIds != nullptr ? pathIds : "";
  m_fileNameIds = nameIds != nullptr ? nameIds : "";
  m_fileRoots = roots != nullptr ? roots : "";
}

namespace {
// Gives the entry at index, else the last one: with two items, index 5 gives items[1]. The result
// refers into items, or to a static empty string, so it may be used only while items lives.
const std::string& Nth(const std::vector<std::string>& items, std::size_t index)
{
  static const std::string kNone;
  return items.empty() ? kNone : items[std::min(index, items.size() - 1)];
}
} // namespace

void CDropTargetsConnect::Error(const std::string& text) const
{
  if (m_log != nullptr)
    m_log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
}

bool CDropTargetsConnect::Execute()
{
  bool connected = true;
  DataModel::ICaptureParam* alive = nullptr;
  if (!m_alive.empty())
  {
    alive = GetTypedObject<DataModel::ICaptureParam>(m_objects, m_alive.c_str(), true);
    // A named but missing alive parameter makes the result false, yet the receivers are still
    // made, with a null parameter.
    connected = alive != nullptr;
  }
  const std::vector<std::string> types = Split(m_applicativeTypes);
  const std::vector<std::string> ids = Split(m_ids);
  for (std::size_t index = 0; index < ids.size(); ++index)
  {
    const std::string& id = ids[index];
    Runtime::IDynamicObject* object = m_objects.GetObject(id.c_str());
    if (object == nullptr)
    {
      Error(id + ": Unknown identifier (object does not exist).");
      connected = false;
      continue;
    }
    auto receiver = std::make_unique<GUIActions::CObjectDataReceiver>();
    receiver->pasteContext = m_context.c_str();
    if (!types.empty())
      receiver->applicativeType = types[std::min(index, types.size() - 1)].c_str();
    receiver->SetObject(object);
    receiver->SetAliveParam(alive);
    // The model takes the receiver over only once the target has accepted it; otherwise the
    // unique_ptr deletes it at the end of this pass.
    if (m_target.AddReceiver(receiver.get(), kCopyOrMove))
      m_model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<GUIActions::CObjectDataReceiver>(receiver.release()));
    // The call stands left of && so that an earlier failure cannot skip the file receiver of this
    // object.
    if (m_takesFiles)
      connected = AddFileReceiver(*object, index, types, alive) && connected;
  }
  // Attaching also comes first in its expression: the widget gets its target even when some id was
  // not found.
  return m_widget.AddDropTarget(&m_target) && connected;
}

bool CDropTargetsConnect::AddFileReceiver(Runtime::IDynamicObject& object, std::size_t index,
                                          const std::vector<std::string>& types, DataModel::ICaptureParam* alive)
{
  bool bound = true;
  auto receiver = std::make_unique<CObjectFileDataReceiver>();
  receiver->SetFileTypes(m_fileTypes.c_str());
  // A drop refused once the file has come is said where the user reads
  // what the skin's actions report.
  receiver->SetMessageLog(&m_model.GetRunLog());
  receiver->SetRootPaths(m_fileRoots.c_str());
  // An action keeping the object (a cell's load action) may take the file
  // in its place; it says so in the model once connected, so the receiver
  // asks at each drop.
  receiver->SetFileDropHandlers(&m_model.GetFileDropHandlers());
  GUIActions::CObjectFileLoader& loader = receiver->GetLoader();
  if (!types.empty())
    loader.applicativeType = Nth(types, index).c_str();
  loader.SetObject(&object);
  loader.SetAliveParam(alive);
  // Binds one optional string through the setter given. An empty id means nothing was asked for
  // and is no failure; an id that does not resolve passes null to the setter and turns the result
  // false.
  const auto bindString = [&](const std::string& id, void (CObjectFileDataReceiver::*set)(DataModel::ICaptureString*)) {
    if (id.empty())
      return;
    auto* string = GetTypedObject<DataModel::ICaptureString>(m_objects, id.c_str(), true);
    bound = string != nullptr && bound;
    ((*receiver).*set)(string);
  };
  // The list made by Split is a temporary that lives to the end of this statement, long enough for
  // the reference Nth returns into it.
  bindString(Nth(Split(m_filePathIds), index), &CObjectFileDataReceiver::SetFilePathString);
  bindString(Nth(Split(m_fileNameIds), index), &CObjectFileDataReceiver::SetFileNameString);
  // The file is only read, never taken: a file manager told "move" would
  // delete what the cell now plays.
  if (m_target.AddReceiver(receiver.get(), kCopy))
    m_model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CObjectFileDataReceiver>(receiver.release()));
  return bound;
}
} // namespace Korva::AppEngine

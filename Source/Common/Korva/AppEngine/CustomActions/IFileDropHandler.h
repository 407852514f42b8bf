#pragma once

namespace Korva::Runtime {
class IDynamicObject;
} // namespace Korva::Runtime

namespace Korva::AppEngine {
// An action that keeps a model object and takes a file dropped on that
// object as it takes a file the user chose through the action: the load of
// a cell resets what belongs to the cell's old content (its macro
// mappings, bypass, custom name and colour), which the object's own file
// loading knows nothing of. The skin's drop targets stand below the actions that do
// this, so they reach them only through this interface. Model thread.
class IFileDropHandler
{
public:
  // True when the file went into the object; why it did not is said in
  // the handler's log.
  [[nodiscard]] virtual bool LoadDroppedFile(const char* path) = 0;
  virtual ~IFileDropHandler() = default;
};

// Which handler takes the files dropped on which object of one model: at
// most one an object, set by the handler when it connects and removed when
// it disconnects. Model thread.
class IFileDropHandlers
{
public:
  // Replaces the object's handler.
  virtual void SetFileDropHandler(const Runtime::IDynamicObject& object, IFileDropHandler& handler) = 0;
  // Removes the object's handler when it is this one (a handler connected
  // later to the same object keeps its place).
  virtual void RemoveFileDropHandler(const Runtime::IDynamicObject& object, const IFileDropHandler& handler) = 0;
  // Null when the object's own loading takes dropped files.
  virtual IFileDropHandler* GetFileDropHandler(const Runtime::IDynamicObject& object) const = 0;
  virtual ~IFileDropHandlers() = default;
};
} // namespace Korva::AppEngine

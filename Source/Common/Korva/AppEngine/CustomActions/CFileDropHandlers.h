#pragma once

#include "Korva/AppEngine/CustomActions/IFileDropHandler.h"

#include <unordered_map>

namespace Korva::AppEngine {
// The file-drop handlers of one model's objects (IFileDropHandlers), owned
// by the model. Neither objects nor handlers are owned. Model thread.
class CFileDropHandlers : public virtual IFileDropHandlers
{
public:
  void SetFileDropHandler(const Runtime::IDynamicObject& object, IFileDropHandler& handler) override;
  void RemoveFileDropHandler(const Runtime::IDynamicObject& object, const IFileDropHandler& handler) override;
  IFileDropHandler* GetFileDropHandler(const Runtime::IDynamicObject& object) const override;

private:
  std::unordered_map<const Runtime::IDynamicObject*, IFileDropHandler*> m_handlers;
};
} // namespace Korva::AppEngine

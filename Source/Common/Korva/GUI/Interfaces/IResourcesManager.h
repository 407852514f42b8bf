#pragma once

namespace Korva::Graphics {
class IGraphicResourcesManager;
}

namespace Korva::GUI {
class ICursor;

// The images and cursors the widgets share.
class IResourcesManager
{
public:
  virtual ~IResourcesManager() = default;
  virtual Graphics::IGraphicResourcesManager& GetGraphicResourcesManager() = 0;
  // A new cursor, owned by the caller, of the platform cursor of that name;
  // null for a null or empty name or one the platform cannot load.
  virtual ICursor* GetCursor(const char* name) = 0;
  virtual void Purge(bool all) = 0;
  virtual void TrimToMemoryLimit() = 0;
};

} // namespace Korva::GUI

#pragma once

namespace Korva::System {

// Something that reads itself from a file the user picks (a hosted
// plug-in's preset file): the filter and folder offered to the file dialog.
class IFileLoader
{
public:
  // A filter text such as "*.vstpreset"; null when there is none.
  virtual const char* GetFileFilter() const = 0;
  virtual const char* GetDefaultFolder() const = 0;
  virtual bool LoadFile(const char* path) = 0;
  virtual ~IFileLoader() = default;
};

} // namespace Korva::System

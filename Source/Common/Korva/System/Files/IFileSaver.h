#pragma once

namespace Korva::System {

// Something that writes itself to a file the user picks (a hosted
// plug-in's preset file): the filter and folder offered to the file dialog.
class IFileSaver
{
public:
  // A filter text such as "*.vstpreset"; null when there is none.
  virtual const char* GetFileFilter() const = 0;
  virtual const char* GetDefaultFolder() const = 0;
  virtual bool SaveFile(const char* path) = 0;
  virtual ~IFileSaver() = default;
};

} // namespace Korva::System

#pragma once

#include <string>

namespace Korva::Audio::PluginHost {
// Said by a plug-in file's iterator whose Start found no plug-in because the
// file did not load: why ("" when it loaded, or before Start), so the file
// loader can tell the user what to mend rather than only that it failed.
// The file loader asks an opener's iterator for it with dynamic_cast.
// Same thread as the iterator.
class IPluginLoadProblem
{
public:
  virtual const std::string& GetLoadProblem() const = 0;

protected:
  ~IPluginLoadProblem() = default;
};
} // namespace Korva::Audio::PluginHost

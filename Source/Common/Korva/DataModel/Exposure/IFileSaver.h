#pragma once

namespace Korva::DataModel {
// Offered by a model object whose value can be written to a file of its own
// (a custom property's audio data or plug-in preset).
class IFileSaver
{
public:
  static const char* GetInterfaceId() { return "{E706244D-E092-4670-BF22-3556D6B36683}"; }
  static const char* GetInterfaceName() { return "IFileSaver"; }

  // True when the file was written.
  virtual bool SaveToFile(const char* path) = 0;
  virtual ~IFileSaver() = default;
};
} // namespace Korva::DataModel

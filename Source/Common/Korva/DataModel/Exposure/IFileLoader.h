#pragma once

namespace Korva::DataModel {
// Offered by a model object whose value can be read from a file of its own.
class IFileLoader
{
public:
  static const char* GetInterfaceId() { return "{8F8BF8FC-C260-4D18-9054-A725DBF8F679}"; }
  static const char* GetInterfaceName() { return "IFileLoader"; }

  // True when the file gave a value, which the object now holds.
  virtual bool LoadFromFile(const char* path) = 0;
  virtual ~IFileLoader() = default;
};
} // namespace Korva::DataModel

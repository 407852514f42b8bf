#pragma once

#include "Korva/Containers/IConstValueVector.h"
#include "Korva/Containers/IConstVector.h"

namespace Korva::Containers {

// A named node of a tree of items (preset lists, skin lists): its items and
// its sub-folders, in the order they were added.
template <class T>
class IFolder
{
public:
  virtual const char* GetName() const = 0;
  virtual const IConstValueVector<T>& GetItems() const = 0;
  virtual const IConstVector<IFolder<T>>& GetSubFolders() const = 0;
  virtual ~IFolder() = default;
};

} // namespace Korva::Containers

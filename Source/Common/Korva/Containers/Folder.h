#pragma once

#include "Korva/Containers/IFolder.h"
#include "Korva/Containers/ValueVector.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"

namespace Korva::Containers {

// A tree node holding its sub-folders by value; destroying a folder
// destroys its sub-folders. T is the item type seen through IFolder, Holder
// how an item is stored.
template <class T, class Holder = T>
class Folder : public virtual IFolder<T>
{
public:
  using SubFolders = CoreUtilities::TDynamicCollection<Folder, IFolder<T>, IConstVector<IFolder<T>>>;

  explicit Folder(const char* name = nullptr) : m_name(name) {}
  Folder(const Folder& source) = default;
  Folder& operator=(const Folder& source) = default;
  ~Folder() override = default;

  const char* GetName() const override { return m_name.GetString(); }
  const IConstValueVector<T>& GetItems() const override { return m_items; }
  const IConstVector<IFolder<T>>& GetSubFolders() const override { return m_subFolders; }

  void SetName(const char* name) { m_name = name; }
  void AddItem(T item)
  {
    const int count = m_items.GetCount();
    m_items.SetCount(count + 1);
    m_items.SetValue(count, item);
  }
  // The new, empty sub-folder; valid until the next AddSubFolder.
  Folder& AddSubFolder(const char* name)
  {
    const int count = m_subFolders.GetCount();
    m_subFolders.SetSize(count + 1);
    Folder& folder = m_subFolders.GetItem(count);
    folder.SetName(name);
    return folder;
  }
  Folder& GetSubFolder(int index) { return m_subFolders.GetItem(index); }
  // Empties the items and the sub-folders; the name stays.
  void Clear()
  {
    m_items.SetCount(0);
    m_subFolders.SetSize(0);
  }

private:
  Core::CCharString m_name;
  ValueVector<T, Holder> m_items;
  SubFolders m_subFolders;
};

} // namespace Korva::Containers

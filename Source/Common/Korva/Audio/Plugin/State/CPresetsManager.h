#pragma once

#include <atomic>

#include <memory>
#include <string>
#include <vector>

#include "Korva/Audio/Plugin/State/CXMLPresetFile.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDataPath.h"
#include "Korva/Audio/Plugin/State/IPresetsManager.h"
#include "Korva/Containers/Folder.h"
#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

namespace Korva::Audio::Plugin {

// What the presets manager needs of the plug-in it serves: its state in and
// out of a preset document, and its inputs back to their defaults.
class IPresetsOwner
{
public:
  virtual bool ReadPresetState(const Serialization::IReadDataStream& stream) = 0;
  virtual bool WritePresetState(Serialization::IWriteDataStream& stream) = 0;
  // Every input back to its default (the plug-in model paused meanwhile).
  virtual void ResetInputsToDefaults() = 0;
  // Whether next and previous preset stay within the current preset's bank
  // (wrapping at its ends) instead of running over the whole list. Read on
  // every step, so the owner may change it at any time.
  virtual bool CyclesPresetsInBank() const { return false; }
  virtual ~IPresetsOwner() = default;
};

// The presets of one plug-in: factory presets (bank 0, global indexes 0 to
// F-1), user presets (F to F+U-1, one bank per top-level user sub-folder and
// one for the loose files), the current preset and the default preset. Runs
// on the thread that calls it (main or message-loop thread), never on the
// audio thread.
class CPresetsManager : public virtual IPresetsManager
{
public:
  static constexpr const char* kDefaultPresetFileName = "Default.preset";
  static constexpr const char* kPresetExtension = ".preset";

  // Scans the factory presets, then the user presets. paths and owner must
  // outlive the manager.
  CPresetsManager(const IAudioPluginDataPath& paths, IPresetsOwner& owner, bool storeStateInPresets = true);
  CPresetsManager(const CPresetsManager&) = delete;
  CPresetsManager& operator=(const CPresetsManager&) = delete;
  ~CPresetsManager() override;

  // Every preset in global index order: the factory list, then the user list.
  Containers::IVector<IPreset>& GetPresets() { return m_allPresets; }
  Containers::IVector<IPreset>& GetFactoryPresets() override { return m_factoryList; }
  const Containers::IFolder<int>& GetFactoryPresetsFolder() const override { return m_factoryFolder; }
  Containers::IVector<IPreset>& GetUserPresets() override { return m_userList; }
  const Containers::IFolder<int>& GetUserPresetsFolder() const override { return m_userFolder; }
  void RescanUserPresets() override;
  void LoadPreviousPreset() override;
  char* GetCurrentPresetName() override;
  char* GetCurrentPresetPath() override;
  void LoadNextPreset() override;
  int GetCurrentPresetIndex() override;
  Core::IEventProvider& GetPresetChangedEvent() override { return m_presetChangedEvent; }
  void SetCurrentPresetPath(const char* path) override;
  bool SavePreset(const char* path, const char* context) override;
  bool LoadPreset(const char* path, const char* context) override;
  bool SaveDefaultPreset() override;
  bool LoadDefaultPreset() override;
  void DeleteDefaultPreset() override;
  // Off: SavePreset writes an empty preset document.
  void SetStoreStateInPresets(bool store) { m_storeStateInPresets.store(store); }

  // An index past the end loads the first preset, a negative one the last;
  // a preset without a file (or no preset at all) only becomes current.
  bool LoadPresetByIndex(int index);
  static constexpr const char* kPresetRootName = "Preset";
  // The largest preset file read: the parsed document takes many times its
  // size, and a preset holds the states of a chain, not recordings.
  static constexpr uint64_t kMaxPresetFileBytes = uint64_t(64) << 20;

  // Reads the file (root "Preset") with the context ("Preset" when null)
  // into the owner; index < 0 looks the path up in the lists. A file that
  // is no preset document (missing, a folder, too large, not XML, another
  // root) answers false with the state untouched and the reason kept for
  // GetLastLoadError.
  bool LoadPresetFile(const char* path, const char* context, int index);
  // Why the last LoadPresetFile found no preset ("" when it found one).
  Core::CCharString GetLastLoadError() const override;
  Core::CCharString GetLastSaveError() const override;
  void SelectPresetIndex(int index);
  void SyncCurrentPresetIndex();
  // The preset step presets away from current, then LoadPresetByIndex
  // (which wraps past either end of the whole list). When the owner cycles
  // in the bank, the step wraps within current's bank instead, and an empty
  // range loads nothing. With no current preset (current < 0) the step
  // always runs over the whole list. A preset that does not load is said in
  // the thread's log and passed over, one more preset in the step's
  // direction, each preset tried at most once: stepping onto it again from
  // the same current preset would never get past it.
  void StepPreset(int current, int step);
  // The index StepPreset's step leads to; false for an empty bank range.
  bool StepTarget(int current, int step, int& target);
  // The name of the preset at a global index ("" outside the lists).
  std::string NameOfIndex(int index) const;
  // The bank step banks away from current's bank (modulo the bank count)
  // and loads its first preset, skipping banks that start at current itself
  // (empty banks); bank 0 loads preset 0.
  void StepBank(int current, int step);

  // Bank 0 is the factory list, bank k >= 1 the k-th user bank: the global
  // indexes [first, end). False when there is no such bank.
  bool GetBankRange(int bank, int& first, int& end);
  int GetBankCount();
  int GetCurrentBank();
  int GetIndexInBank();
  char* GetDefaultPresetPath() const;
  // The creation record's preset path rule with 2 decided from the factory
  // scan: 1 when the last factory preset named "Default" lies under a
  // factory sub-folder whose relative path starts with "Factory", else 0.
  int ResolvePresetPathRule(int rule);
  char* GetInitPresetPath();

private:
  using CPresetList = Containers::TPointersVectorView<IPreset, std::unique_ptr<CXMLPresetFile>>;
  using CFolder = Containers::Folder<int>;
  class CAllPresets : public virtual Containers::IVector<IPreset>
  {
  public:
    CAllPresets(CPresetList& factory, CPresetList& user) : m_factory(factory), m_user(user) {}
    int GetCount() const override { return m_factory.GetCount() + m_user.GetCount(); }
    const IPreset* GetAt(int index) const override { return Select(index); }
    IPreset* GetAt(int index) override { return Select(index); }

  private:
    IPreset* Select(int index) const
    {
      const int factoryCount = m_factory.GetCount();
      return index < factoryCount ? m_factory.GetAt(index) : m_user.GetAt(index - factoryCount);
    }
    CPresetList& m_factory;
    CPresetList& m_user;
  };

  // The bank that holds index: -1 outside the list, 0 for the factory
  // presets, else the number of bank starts not above index. Lock held.
  int BankOfLocked(int index) const KORVA_REQUIRES(m_presetLock);
  int ScanPresetFolder(const char* folderPath, CFolder& node, CPresetList& list, int baseIndex,
                       std::vector<int>* bankStarts);
  void ChooseDefaultPresetLocked() KORVA_REQUIRES(m_presetLock);
  // The list position of path's preset in the root it lies in, as a global
  // index; -1 when none. Paths compare normalised.
  int FindPresetIndex(const char* path);

  const IAudioPluginDataPath& m_paths;
  IPresetsOwner& m_owner;
  std::atomic<bool> m_storeStateInPresets;
  // The fields annotated below are m_presetLock's (recursive: the sync and
  // select steps take it again). The lists and folders are read without
  // it: enumerate and rescan on one thread.
  CPresetList m_factoryList;
  CFolder m_factoryFolder{"Factory Presets"};
  CPresetList m_userList;
  CFolder m_userFolder{"User Presets"};
  CAllPresets m_allPresets{m_factoryList, m_userList};
  std::vector<int> m_bankStarts KORVA_GUARDED_BY(m_presetLock);
  const CXMLPresetFile* m_defaultPreset KORVA_GUARDED_BY(m_presetLock) = nullptr;
  Core::CCharString m_currentName KORVA_GUARDED_BY(m_presetLock){"Default Settings"};
  Core::CCharString m_currentPath KORVA_GUARDED_BY(m_presetLock);
  Core::CCharString m_initPath KORVA_GUARDED_BY(m_presetLock);
  Core::CCharString m_lastLoadError KORVA_GUARDED_BY(m_presetLock);
  Core::CCharString m_lastSaveError KORVA_GUARDED_BY(m_presetLock);
  int m_currentIndex KORVA_GUARDED_BY(m_presetLock) = -1;
  int m_currentBank KORVA_GUARDED_BY(m_presetLock) = 0;
  int m_indexInBank KORVA_GUARDED_BY(m_presetLock) = -1;
  mutable System::CCriticalSection m_presetLock;
  System::CMTEventProvider m_presetChangedEvent;
};

} // namespace Korva::Audio::Plugin

#pragma once

#include "Korva/Containers/IVector.h"
#include "Korva/Core/Values/CDirty.h"
#include "Korva/Core/Buffers/TDynamicVector.h"

namespace Korva::Audio::DSP {

// The dirty flags of one property group, which keep count of how many of
// them are set: processing asks every block whether anything changed, and
// IsAnyDirty answers that with one read instead of a look at every flag.
// The count follows every change of a flag, through this class or through
// the flag interface. Not locked, like the property set that holds it.
// Only SetSize beyond the capacity allocates.
class CDirtyFlags : public virtual Containers::IVector<Core::IDirty>
{
public:
  // A flag that tells its owner's count when it changes. A copy takes the
  // source's state, not its owner.
  class CFlag final : public Core::CDirty
  {
  public:
    CFlag() = default;
    CFlag(const CFlag& source) : IDirty(), Core::CDirty() { CopyState(source); }
    CFlag& operator=(const CFlag& source)
    {
      CopyState(source);
      return *this;
    }
    ~CFlag() override = default;

    void SetDirty() override
    {
      if (Core::CDirty::IsDirty())
        return;
      Core::CDirty::SetDirty();
      if (m_count != nullptr)
        ++*m_count;
    }
    void ClearDirty() override
    {
      if (!Core::CDirty::IsDirty())
        return;
      Core::CDirty::ClearDirty();
      if (m_count != nullptr)
        --*m_count;
    }
    bool IsDirty() const override { return Core::CDirty::IsDirty(); }

  private:
    friend class CDirtyFlags;
    void CopyState(const CFlag& source)
    {
      if (source.Core::CDirty::IsDirty())
        SetDirty();
      else
        ClearDirty();
    }

    int* m_count = nullptr;
  };

  CDirtyFlags() = default;
  CDirtyFlags(const CDirtyFlags& source);
  CDirtyFlags& operator=(const CDirtyFlags& source);
  ~CDirtyFlags() override = default;

  int GetCount() const override { return m_flags.GetCount(); }
  const Core::IDirty* GetAt(int index) const override { return &m_flags[index]; }
  Core::IDirty* GetAt(int index) override { return &m_flags[index]; }
  CFlag& GetItem(int index) { return m_flags[index]; }
  const CFlag& GetItem(int index) const { return m_flags[index]; }

  // Flags past the new count are cleared; new flags start clear.
  void SetSize(int count, bool allowShrink = true);
  bool IsAnyDirty() const { return m_dirtyCount != 0; }
  int GetDirtyCount() const { return m_dirtyCount; }
  void ClearAll();
  void SetAll();

private:
  void BindFlags();

  Core::TDynamicVector<CFlag, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> m_flags;
  // How many of the first GetCount() flags are set.
  int m_dirtyCount = 0;
};

} // namespace Korva::Audio::DSP

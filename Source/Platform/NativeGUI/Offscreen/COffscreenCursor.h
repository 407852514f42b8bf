#pragma once

#include "Platform/NativeGUI/INativeCursor.h"

#include <atomic>
#include <string>

namespace Korva::Platform::NativeGUI {
class COffscreenGUI;

// A counted cursor of the off-screen back end; the back end counts the live
// ones, so that tests can see each released exactly once.
class COffscreenCursor final : public INativeCursor
{
public:
  COffscreenCursor(COffscreenGUI& gui, int kind, std::string name);
  COffscreenCursor(const COffscreenCursor&) = delete;
  COffscreenCursor& operator=(const COffscreenCursor&) = delete;

  void Retain() override { m_references.fetch_add(1, std::memory_order_relaxed); }
  void Release() override;
  int GetKind() const override { return m_kind; }
  const std::string& GetName() const { return m_name; }
  int GetReferenceCount() const { return m_references.load(std::memory_order_acquire); }

private:
  ~COffscreenCursor() override;

  COffscreenGUI& m_gui;
  int m_kind;
  std::string m_name;
  std::atomic<int> m_references{1};
};
} // namespace Korva::Platform::NativeGUI

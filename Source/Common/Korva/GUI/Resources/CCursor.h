#pragma once

#include "Korva/GUI/Interfaces/ICursor.h"

#include <atomic>

namespace Korva::GUI {

// A reference to one platform cursor. Clones share the platform cursor
// through shared data counted atomically (with a full barrier), so cursors
// may be cloned and deleted on any thread; the one that drops the last
// reference releases the platform cursor.
class CCursor : public virtual ICursor
{
public:
  // Cursor kinds; the skins name them "system::" and the name in the comment.
  enum EKind : int
  {
    kNormal = 0,       // normal
    kHand = 1,         // hand
    kCross = 2,        // cross
    kWait = 3,         // wait
    kUp = 4,           // up
    kSize = 5,         // size
    kSizeHorizontal = 6, // size_h
    kSizeVertical = 7,   // size_v
    kSizeUpLeft = 8,     // size_up_left
    kSizeUpRight = 9,    // size_up_right
    kNo = 10,            // no
    kWorking = 11,       // working
    kIBeam = 12,         // Ibeam
    kOpenHand = 13,      // open_hand
  };

  // Takes over the caller's reference to the platform cursor (may be null).
  explicit CCursor(Platform::NativeGUI::INativeCursor* nativeCursor);
  CCursor(const CCursor&) = delete;
  CCursor& operator=(const CCursor&) = delete;
  ~CCursor() override;

  // A new cursor (the caller owns it) of the platform cursor of a kind;
  // unknown kinds give the arrow. Null when the platform gives none.
  static CCursor* Create(int kind);

  Platform::NativeGUI::INativeCursor* GetNativeCursor() const override;
  ICursor* Clone() const override;
  void SetNativeCursor(Platform::NativeGUI::INativeCursor* cursor) override;

private:
  struct SShared
  {
    Platform::NativeGUI::INativeCursor* nativeCursor;
    std::atomic<int> references{1};
  };
  explicit CCursor(SShared* shared);
  void Leave();

  SShared* m_shared;
};

} // namespace Korva::GUI

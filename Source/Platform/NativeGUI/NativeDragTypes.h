#pragma once

#include "Platform/NativeGUI/NativeGUITypes.h"

#include <cstdint>

typedef struct _cairo_surface cairo_surface_t;

namespace Korva::Platform {
class CPasteboard;
}

namespace Korva::Platform::NativeGUI {
class INativeView;

// The bits of a native drag operation mask. X11 carries them as XDND
// actions: copy, link, ask (generic), private and move; delete travels with
// move (the source removes what moved away).
enum ENativeDragOperation : uint32_t
{
  kNativeDragNone = 0,
  kNativeDragCopy = 1,
  kNativeDragLink = 2,
  kNativeDragGeneric = 4,
  kNativeDragPrivate = 8,
  kNativeDragMove = 16,
  kNativeDragDelete = 32,
};

// A drag over a view: where the pointer is (view coordinates), what the
// source offers and the drag's pasteboard. While the drag moves the
// pasteboard may list types without data; at the drop (prepare and
// perform) it holds the data of every type the source offered.
struct SDragInfo
{
  SPoint position;
  uint32_t offered = 0;
  uint32_t modifiers = 0;
  CPasteboard* pasteboard = nullptr;
};

// The source side of a drag the toolkit started: told once how it ended.
class INativeDragSourceClient
{
public:
  // The operation the receiver performed (one bit, or 0 when nothing was
  // done or the drag was cancelled).
  virtual void OnNativeDragEnded(uint32_t operation) = 0;
  virtual ~INativeDragSourceClient() = default;
};

// What starts a drag from a view: the data (every type with its bytes; the
// pasteboard is retained for the drag), the operations allowed, who is told
// of the end, and the picture that follows the pointer (an ARGB32 image in
// units, referenced for the drag; null for none) with its top-left corner
// that far from the pointer.
struct SDragRequest
{
  CPasteboard* pasteboard = nullptr;
  uint32_t allowed = 0;
  INativeDragSourceClient* source = nullptr;
  cairo_surface_t* image = nullptr;
  SPoint imageOffset;
};

// The receiving side of a view: the client of a view that registered drop
// types gets the drags that cross it. Enter and update answer the
// operation the receiver would perform, prepare whether it takes the drop,
// and perform the operation it did perform (0: refused), which the source
// is told.
class INativeDropClient
{
public:
  virtual uint32_t OnNativeDragEntered(INativeView& view, const SDragInfo& drag) = 0;
  virtual uint32_t OnNativeDragUpdated(INativeView& view, const SDragInfo& drag) = 0;
  virtual void OnNativeDragExited(INativeView& view, const SDragInfo& drag) = 0;
  virtual bool OnNativeDragPrepare(INativeView& view, const SDragInfo& drag) = 0;
  virtual uint32_t OnNativeDragPerform(INativeView& view, const SDragInfo& drag) = 0;
  virtual ~INativeDropClient() = default;
};
} // namespace Korva::Platform::NativeGUI

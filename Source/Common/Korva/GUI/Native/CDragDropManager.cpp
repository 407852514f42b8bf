/*
 * Carries drags between a widget's registered sources and targets and the native view. On the way
 * out, a press picks the source, movement past a threshold has it write its data and picture, and
 * the view runs the drag until OnNativeDragEnded tells the source the result. On the way in, each
 * native callback finds the target under the pointer and passes it on together with
 * m_currentTarget, the target the drag was last over. Operation masks are translated at both
 * borders, since the native set has more values than the framework's.
 */
#include "Korva/GUI/Native/CDragDropManager.h"

#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/System/Clipboard/CClipboard.h"
#include "Korva/System/Clipboard/ClipboardFormats.h"
#include "Platform/AppKit/CPasteboard.h"

#include <algorithm>
#include <cairo.h>
#include <cstdlib>
#include <memory>

namespace Korva::GUI {
namespace NG = Platform::NativeGUI;

namespace DragOperations {
// A move is offered as native move and delete, and the generic bit is added only when all three
// operations are allowed. Copy with move thus gives copy, move and delete, but not generic.
uint32_t SourceMaskToNative(int allowed)
{
  uint32_t native = 0;
  if ((allowed & kDragCopy) != 0)
    native |= NG::kNativeDragCopy;
  if ((allowed & kDragLink) != 0)
    native |= NG::kNativeDragLink;
  if ((allowed & kDragMove) != 0)
    native |= NG::kNativeDragMove | NG::kNativeDragDelete;
  const int all = kDragCopy | kDragMove | kDragLink;
  if ((allowed & all) == all)
    native |= NG::kNativeDragGeneric;
  return native;
}

// Delete reads as a move and generic as all three operations, so a mask made by SourceMaskToNative
// comes back as the operations it was made from.
int OfferedToFramework(uint32_t native)
{
  int offered = 0;
  if ((native & NG::kNativeDragCopy) != 0)
    offered |= kDragCopy;
  if ((native & NG::kNativeDragLink) != 0)
    offered |= kDragLink;
  if ((native & (NG::kNativeDragMove | NG::kNativeDragDelete)) != 0)
    offered |= kDragMove;
  if ((native & NG::kNativeDragGeneric) != 0)
    offered |= kDragCopy | kDragMove | kDragLink;
  return offered;
}

// An answer names a single operation; a combination such as copy with move matches no case and
// refuses the drop.
uint32_t AnswerToNative(int answer)
{
  switch (answer)
  {
  case kDragCopy:
    return NG::kNativeDragCopy;
  case kDragMove:
    return NG::kNativeDragMove;
  case kDragLink:
    return NG::kNativeDragLink;
  default:
    return NG::kNativeDragNone;
  }
}

// A native delete is reported as a move, so the source treats its item as taken. Anything but one
// known operation counts as no drop.
int EndedToFramework(uint32_t native)
{
  switch (native)
  {
  case NG::kNativeDragCopy:
    return kDragCopy;
  case NG::kNativeDragLink:
    return kDragLink;
  case NG::kNativeDragMove:
  case NG::kNativeDragDelete:
    return kDragMove;
  default:
    return kDragNone;
  }
}
} // namespace DragOperations

// A source narrows its offer to one operation while a modifier is held;
// the target reads that back as the modifier.
bool CDropMouseEvent::IsModifierDown(int modifier) const
{
  // The offer must equal the one operation exactly, so an offer of copy and link together reads as
  // no modifier.
  switch (modifier)
  {
  case 0:
    return m_offered == NG::kNativeDragCopy;
  case 2:
    return m_offered == NG::kNativeDragGeneric;
  case 3:
    return m_offered == NG::kNativeDragLink;
  default:
    return false;
  }
}

std::vector<std::string> CDragDropManager::FormatsOf(CFormatsIterator* iterator)
{
  std::vector<std::string> types;
  // The iterator is owned from here on and deleted on return; a null one gives an empty list.
  std::unique_ptr<CFormatsIterator> owned(iterator);
  if (!owned)
    return types;
  for (owned->Start(); !owned->IsDone(); owned->Next())
  {
    std::unique_ptr<char[]> type(System::ToPasteboardType(owned->GetCurrent()));
    // A format without a pasteboard type is skipped, and several formats that map to one type list
    // it once.
    if (type && std::find(types.begin(), types.end(), type.get()) == types.end())
      types.emplace_back(type.get());
  }
  return types;
}

void CDragDropManager::SetNativeView(NG::INativeView* view)
{
  if (view == m_view)
    return;
  m_view = view;
  // The current target belonged to a drag over the former view, so it is forgotten before the new
  // view learns the types.
  m_currentTarget = nullptr;
  UpdateDropTypes();
}

// Declares to the view the union of the types its targets accept, in target order and without
// duplicates. It has to run again whenever the targets change, or the view goes on using the old
// list.
void CDragDropManager::UpdateDropTypes()
{
  if (m_view == nullptr)
    return;
  std::vector<std::string> types;
  for (IDragDropTarget* target : m_targets)
    if (target != nullptr)
      for (std::string& type : FormatsOf(target->BuildSupportedTypesIterator()))
        if (std::find(types.begin(), types.end(), type) == types.end())
          types.push_back(std::move(type));
  m_view->SetDropTypes(types);
  // A target removed during a drag must not be called again. Only the pointer is compared, so this
  // works even if the object is gone.
  if (std::find(m_targets.begin(), m_targets.end(), m_currentTarget) == m_targets.end())
    m_currentTarget = nullptr;
}

bool CDragDropManager::OnMouseDown(const IMouseEvent& event)
{
  if (!m_sources.empty() && event.IsButtonDown(0))
    m_currentSource = FindDragSourceAt(m_sources, event.GetPosition());
  // The press point is kept for the threshold test and for placing the picture.
  m_mouseDown = event.GetPosition();
  return m_currentSource != nullptr;
}

void CDragDropManager::OnMouseUp()
{
  m_currentSource = nullptr;
}

// Returns a pasteboard that the caller must release, or null when the source has no formats or
// wrote nothing. A format that fails to write does not stop the others.
Platform::CPasteboard* CDragDropManager::WriteDragData(IDragDropSource& source)
{
  std::unique_ptr<CFormatsIterator> formats(source.CreateFormatsIterator());
  if (!formats)
    return nullptr;
  Platform::CPasteboard* pasteboard = Platform::CPasteboard::Create();
  {
    System::CClipboard clipboard(pasteboard);
    for (formats->Start(); !formats->IsDone(); formats->Next())
      (void)source.WriteData(clipboard, formats->GetCurrent());
  }
  if (pasteboard->GetTypes().empty())
  {
    pasteboard->Release();
    return nullptr;
  }
  return pasteboard;
}

// The source's picture on a clear background, at its own size.
cairo_surface_t* CDragDropManager::DrawDragImage(IDragDropSource& source)
{
  Graphics::I2DGraphics* image = source.GetDragImage();
  if (image == nullptr)
    return nullptr;
  const Core::C2DSize size = image->GetSize();
  // An empty picture counts as none; the drag still goes ahead without it.
  if (size.width < 1 || size.height < 1)
    return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  cairo_t* context = cairo_create(surface);
  {
    // The drawing surface lives in its own block so that it is gone before the context it draws on
    // is destroyed.
    Graphics::CairoDrawSurface drawSurface(context);
    image->Draw(drawSurface);
  }
  cairo_destroy(context);
  // Flushing completes pending drawing, so the pixels can be read directly. The caller destroys
  // the surface.
  cairo_surface_flush(surface);
  return surface;
}

bool CDragDropManager::OnMouseDragged(const IMouseEvent& event)
{
  if (m_view == nullptr || m_currentSource == nullptr || !event.IsButtonDown(0))
    return false;
  const Core::C2DPoint at = event.GetPosition();
  // Both distances must be below the threshold for the press to remain a click; reaching it on one
  // axis is enough to start.
  if (std::abs(at.x - m_mouseDown.x) < DragOperations::kDragThreshold &&
      std::abs(at.y - m_mouseDown.y) < DragOperations::kDragThreshold)
    return false;
  IDragDropSource& source = *m_currentSource;
  const int allowed = source.BeginDrag(m_mouseDown, event);
  // The source stays current after refusing, so the next movement asks it again.
  if (allowed == kDragNone)
    return false;
  Platform::CPasteboard* pasteboard = WriteDragData(source);
  if (pasteboard == nullptr)
  {
    // The source has already agreed to the drag, so it is told of the end even though none
    // started.
    source.EndDrag(kDragNone);
    m_currentSource = nullptr;
    return false;
  }
  // Set before the view starts the drag, so that an end reported from inside BeginDrag finds its
  // source.
  m_draggingSource = &source;
  NG::SDragRequest request;
  request.pasteboard = pasteboard;
  request.allowed = DragOperations::SourceMaskToNative(allowed);
  request.source = this;
  request.image = DrawDragImage(source);
  const Core::C2DPoint corner = source.GetDragImagePosition();
  // The offset runs from the press point to the picture's corner: a press at (50, 40) with the
  // corner at (42, 35) gives (-8, -5).
  request.imageOffset = {corner.x - m_mouseDown.x, corner.y - m_mouseDown.y};
  const bool started = m_view->BeginDrag(request);
  pasteboard->Release();
  if (request.image != nullptr)
    cairo_surface_destroy(request.image);
  // If the view failed without reporting an end, it is reported here; a source already cleared by
  // OnNativeDragEnded is not told twice.
  if (!started && m_draggingSource == &source)
    OnNativeDragEnded(NG::kNativeDragNone);
  return started;
}

// The source may have been removed from the widget while the platform
// held the drag: only a registered one is told.
void CDragDropManager::OnNativeDragEnded(uint32_t operation)
{
  // Both pointers are cleared before the source is called, so EndDrag runs with no drag in
  // progress and a repeated end reaches nobody.
  IDragDropSource* source = m_draggingSource;
  m_draggingSource = nullptr;
  m_currentSource = nullptr;
  if (source != nullptr && std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end())
    source->EndDrag(DragOperations::EndedToFramework(operation));
}

namespace {
// The drag's position, offer and pasteboard as the targets see them.
struct SDropCall
{
  // Members are initialised in the order they are declared, so position must stay ahead of event,
  // and pasteboard ahead of clipboard. The event keeps the native mask, which IsModifierDown
  // compares, while offered holds the translated one.
  explicit SDropCall(const NG::SDragInfo& drag)
      : position(drag.position.x, drag.position.y), event(position, drag.offered),
        offered(DragOperations::OfferedToFramework(drag.offered)),
        pasteboard(drag.pasteboard != nullptr ? drag.pasteboard : Platform::CPasteboard::Create()),
        clipboard(pasteboard)
  {
    // Only a pasteboard created here is released; one that came with the drag is not this object's
    // to give up.
    if (drag.pasteboard == nullptr)
      pasteboard->Release();
  }
  Core::C2DPoint position;
  CDropMouseEvent event;
  int offered;
  Platform::CPasteboard* pasteboard;
  System::CClipboard clipboard;
};
} // namespace

uint32_t CDragDropManager::OnNativeDragEntered(NG::INativeView&, const NG::SDragInfo& drag)
{
  SDropCall call(drag);
  IDragDropTarget* target = FindDropTargetAt(m_targets, call.position);
  if (target == nullptr)
    return NG::kNativeDragNone;
  return DragOperations::AnswerToNative(EnterTarget(m_currentTarget, target, call.clipboard, call.event, call.offered));
}

uint32_t CDragDropManager::OnNativeDragUpdated(NG::INativeView&, const NG::SDragInfo& drag)
{
  SDropCall call(drag);
  IDragDropTarget* target = FindDropTargetAt(m_targets, call.position);
  // A null target is passed on instead of returning early, because moving off a target onto bare
  // widget has to reach OverTarget along with the current one.
  return DragOperations::AnswerToNative(OverTarget(m_currentTarget, target, call.clipboard, call.event, call.offered));
}

void CDragDropManager::OnNativeDragExited(NG::INativeView&, const NG::SDragInfo& drag)
{
  SDropCall call(drag);
  LeaveTarget(m_currentTarget, call.clipboard, call.event, call.offered);
}

bool CDragDropManager::OnNativeDragPrepare(NG::INativeView&, const NG::SDragInfo& drag)
{
  SDropCall call(drag);
  IDragDropTarget* target = FindDropTargetAt(m_targets, call.position);
  if (target == nullptr)
    return false;
  return PrepareTarget(m_currentTarget, target, call.clipboard, call.event, call.offered) != 0;
}

// The operation performed is the one the source learns: a target that
// only copies never makes the source delete its item.
uint32_t CDragDropManager::OnNativeDragPerform(NG::INativeView&, const NG::SDragInfo& drag)
{
  SDropCall call(drag);
  IDragDropTarget* target = FindDropTargetAt(m_targets, call.position);
  if (target == nullptr)
  {
    // The pointer is over no target at the drop, so the one last entered is told that the drag has
    // left.
    LeaveTarget(m_currentTarget, call.clipboard, call.event, call.offered);
    return NG::kNativeDragNone;
  }
  const int performed = DropOnTarget(m_currentTarget, target, call.clipboard, call.event, call.offered);
  // The result is limited to what was offered: a target answering move to a copy-only offer yields
  // no bits, and the source is not told of a move.
  return DragOperations::AnswerToNative(performed) & drag.offered;
}

} // namespace Korva::GUI

#pragma once

namespace Korva::System {

// Opaque handle of an operating-system audio work group. Linux has no such
// groups, so every handle the system produces here is null; the types below
// keep the callers' logic (join, leave, compare) working and simply report
// that nothing is joined.
using WorkGroupHandle = void*;

// One reference to a work group, or none.
class CWorkGroupRef
{
public:
  CWorkGroupRef() = default;
  explicit CWorkGroupRef(WorkGroupHandle group) : m_group(group) {}
  CWorkGroupRef(const CWorkGroupRef& other) = default;
  CWorkGroupRef& operator=(const CWorkGroupRef& other) = default;

  // The work group of the calling thread; always empty on Linux.
  static CWorkGroupRef GetCurrent() { return CWorkGroupRef(); }

  void Reset() { m_group = nullptr; }
  bool IsSame(WorkGroupHandle group) const { return m_group == group; }
  bool IsSame(const CWorkGroupRef& other) const { return m_group == other.m_group; }
  bool IsEmpty() const { return m_group == nullptr; }
  WorkGroupHandle Get() const { return m_group; }

private:
  WorkGroupHandle m_group = nullptr;
};

// What a thread keeps while it is a member of a work group. Joining and
// leaving are done by the thread that becomes or stops being a member.
class CWorkGroupJoin
{
public:
  // Joins the calling thread to group. Without operating-system work groups
  // the record stays empty.
  static CWorkGroupJoin Join(const CWorkGroupRef& group);

  // True when the joined group is group; an empty record matches an empty
  // group.
  bool IsJoinedTo(const CWorkGroupRef& group) const { return m_group.IsSame(group); }
  bool IsJoined() const { return !m_group.IsEmpty(); }
  // False when nothing was joined.
  bool Leave();

private:
  CWorkGroupRef m_group;
};

} // namespace Korva::System

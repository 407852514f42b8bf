#pragma once

// Small element types for the collection tests: an interface and a class
// that implements it, with the default constructor, virtual destructor and
// assignment the collections need, and a count of live objects so leaks and
// double deletions show.

namespace Korva::Testing {

class IShape
{
public:
  virtual int GetId() const = 0;
  virtual void SetId(int id) = 0;
  virtual ~IShape() = default;
};

class CShape : public virtual IShape
{
public:
  CShape() { ++s_live; }
  explicit CShape(int id) : m_id(id) { ++s_live; }
  CShape(const CShape& other) : m_id(other.m_id) { ++s_live; }
  CShape& operator=(const CShape& other)
  {
    m_id = other.m_id;
    ++s_assignments;
    return *this;
  }
  ~CShape() override { --s_live; }

  int GetId() const override { return m_id; }
  void SetId(int id) override { m_id = id; }

  static inline int s_live = 0;
  static inline int s_assignments = 0;

private:
  int m_id = 0;
};

} // namespace Korva::Testing

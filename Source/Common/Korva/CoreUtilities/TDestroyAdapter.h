#pragma once

#include "Korva/Core/Lifetime/IDestroy.h"

namespace Korva::CoreUtilities {
// Gives any object the IDestroy face, so that an owner keeping a list of
// IDestroy entries (a skin model's owned objects) can delete objects of any
// class. Deleting the adapter deletes the object through T's own destructor;
// a null object is left alone.
template <typename T>
class TDestroyAdapter : public virtual Core::IDestroy
{
public:
  explicit TDestroyAdapter(T* object) : m_object(object) {}
  ~TDestroyAdapter() override { delete m_object; }

  TDestroyAdapter(const TDestroyAdapter&) = delete;
  TDestroyAdapter& operator=(const TDestroyAdapter&) = delete;

  T* GetObject() const { return m_object; }

private:
  T* m_object; // owned
};
} // namespace Korva::CoreUtilities

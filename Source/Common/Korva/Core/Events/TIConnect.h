#pragma once

namespace Korva::Core {
// Attaches a control, link or command to the model object it works on; a new
// connection replaces the previous one.
template <typename E>
class TIConnect
{
public:
  virtual void Connect(E& object) = 0;
  virtual ~TIConnect() = default;
};
} // namespace Korva::Core

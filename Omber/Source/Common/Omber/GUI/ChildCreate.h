#pragma once
// IChildCreate: an object that creates its native counterpart inside a
// parent: a light widget (inside the native widget that hosts it), a native
// widget or a window (inside its content widget).
//
// Thread safety: the thread that runs the native widgets only.

namespace Omber::GUI {

class ILightWidget;
class IWidget;
class IWindow;

class IChildCreate {
 public:
  // Each answers whether the native counterpart exists afterwards; they can
  // be called again after the object was destroyed.
  virtual bool Create(ILightWidget& parent) = 0;
  virtual bool Create(IWidget& parent) = 0;
  virtual bool Create(IWindow& parent) = 0;
  virtual ~IChildCreate() = default;
};

}  // namespace Omber::GUI

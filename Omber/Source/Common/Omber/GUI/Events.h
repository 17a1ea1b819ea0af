#pragma once
// The toolkit's vocabulary of input: events describing a mouse action, a
// wheel turn, a key, a size or position change, an enable change and the
// creation of a native widget, with the modifier keys and virtual key codes.
// Events are passed as const references and live only for the call that
// delivers them. Positions are in the receiving widget's coordinates (origin
// top left, y downwards).
//
// Thread safety: the thread that runs the native widgets (the host's main
// thread) only.

#include <Omber/Core/2DGeometry.h>

struct objc_class;
struct objc_object;
struct objc_selector;

namespace Omber::GUI {

namespace Keys {

// The skin language lists these values by the names in the comments.
enum EVirtualKey : int {
  kCharacter = 0,  // "character": a key that types a character and has no code of its own
  kEnter = 1,      // "Enter"
  kSpace = 2,      // "Space"
  kTab = 3,        // "Tab"
  kEsc = 4,        // "Esc"
  kShift = 5,      // "Shift"
  kAlt = 6,        // "Alt"
  kCmd = 7,        // "Cmd"
  kCtrl = 8,       // "Ctrl"
  kArrowUp = 9,    // "ArrowUp"
  kArrowDown = 10,
  kArrowLeft = 11,
  kArrowRight = 12,
  kPgUp = 13,
  kPgDn = 14,
  kInsert = 15,
  kDelete = 16,
  kBackspace = 17,
  kF1 = 18,  // "F1" to "F20": kF1 + n - 1
  kF20 = 37,
  kUnknown = 38,  // "unknown"
};

// Any other value is never down.
enum EVirtualModifierKey : int {
  kModifierAlt = 0,
  kModifierShift = 1,
  kModifierCmd = 2,
  kModifierCtrl = 3,
};

}  // namespace Keys

// The platform message behind an event: the receiver, the selector and the
// argument of a Cocoa message, which can be sent again to the implementation
// of another class (the Cocoa behaviour a toolkit class replaced) or to
// another object. The platform-neutral code only passes it along.
class INativeEvent {
 public:
  // Runs that class's implementation of the message on the receiver; nothing
  // when something is missing or the class does not respond to the selector.
  virtual void SendToSuperClass(objc_class* cls) = 0;
  // Sends the message with its argument to another object that responds to it.
  virtual void SendToTarget(objc_object* target) = 0;
  virtual objc_object* GetObject() const = 0;
  virtual objc_selector* GetSelector() const = 0;
  // The NSEvent of the message, or nil.
  virtual objc_object* GetNSEvent() const = 0;
  // The address of the stored argument, or null.
  virtual void* GetArgument() const = 0;
  virtual ~INativeEvent() = default;
};

class IEvent {
 public:
  virtual INativeEvent const& GetNativeEvent() const = 0;
  virtual ~IEvent() = default;
};

class IPositionEvent : public virtual IEvent {
 public:
  virtual Core::C2DPoint GetPoint() const = 0;
};

class IMouseEvent : public virtual IPositionEvent {
 public:
  enum EMouseButton : int { kLeftButton = 0, kRightButton = 1, kMiddleButton = 2, kFourthButton = 3 };
  virtual bool IsKeyDown(Keys::EVirtualModifierKey modifier) const = 0;
  virtual bool IsButtonDown(EMouseButton button) const = 0;
  // IsButtonDown for any of the four buttons.
  virtual bool IsAnyButtonDown() const = 0;
};

// A wheel event carries no position.
class IMouseWheelEvent : public virtual IEvent {
 public:
  virtual int GetDelta() const = 0;
  virtual bool IsKeyDown(Keys::EVirtualModifierKey modifier) const = 0;
};

class IKeyEvent : public virtual IEvent {
 public:
  virtual Keys::EVirtualKey GetVirtualKey() const = 0;
  // The typed character when it is one character of code 126 or less, else -1.
  virtual char GetChar() const = 0;
  // The typed text as NUL-terminated UTF-8 owned by the event, or null.
  virtual char const* GetUniChar() const = 0;
  virtual bool IsKeyDown(Keys::EVirtualModifierKey modifier) const = 0;
  virtual int GetRepetitionCount() const = 0;
};

class ISizeEvent : public virtual IEvent {
 public:
  virtual Core::C2DSize GetSize() const = 0;
};

class IEnableEvent : public virtual IEvent {
 public:
  virtual bool GetEnable() const = 0;
};

class IWindowCreateEvent : public virtual IEvent {
 public:
  // The rectangle of the new native widget or window.
  virtual Core::C2DRectangle GetRectangle() const = 0;
};

// The argument type of OnHotKey; no such event is produced on this platform.
class IHotKeyEvent : public virtual IEvent {};

namespace Private {

// A view of another mouse event moved by an offset: the adapters hand a
// child the event in the child's coordinates (offset = minus the child's
// position). The source must outlive the view.
class CTranslatedMouseEvent : public virtual IMouseEvent {
 public:
  explicit CTranslatedMouseEvent(IMouseEvent const& source) : source_(source) {}
  INativeEvent const& GetNativeEvent() const override { return source_.GetNativeEvent(); }
  Core::C2DPoint GetPoint() const override {
    Core::C2DPoint point = source_.GetPoint();
    point.Move(offset);
    return point;
  }
  bool IsKeyDown(Keys::EVirtualModifierKey modifier) const override { return source_.IsKeyDown(modifier); }
  bool IsButtonDown(EMouseButton button) const override { return source_.IsButtonDown(button); }
  bool IsAnyButtonDown() const override { return source_.IsAnyButtonDown(); }

  Core::C2DVector offset;

 private:
  IMouseEvent const& source_;
};

}  // namespace Private

}  // namespace Omber::GUI

#pragma once
// The framework's input events over Cocoa messages.
//
// The native events remember a Cocoa message (receiver, selector, argument)
// and can send it again to the implementation of another class (the Cocoa
// behaviour a toolkit class replaced) or to another object; COSXNativeNSEvent
// is the one for messages that carry an NSEvent. A native event whose class
// or target does not respond to the selector sends nothing, and a result not
// produced keeps its initial value.
// The framework events (key, dummy character, modifier key, mouse, wheel) read
// their answers from it. None of them owns its receiver, event or wrapped
// native event: all are stack objects of one dispatch.
//
// Thread safety: main thread only; GetUniChar writes a buffer in the event.

#include <Omber/GUI/Events.h>

#include <Platform/AppKit/NSEvent.h>
#include <Platform/Foundation/NSGeometry.h>

#include <string>
#include <utility>
#include <vector>

namespace Omber::GUI::Private {

// A native event that does nothing when sent and answers nil to every query.
class COSXDummyNativeEvent : public INativeEvent {
 public:
  void SendToSuperClass(objc_class*) override {}
  void SendToTarget(objc_object*) override {}
  objc_object* GetObject() const override { return nullptr; }
  objc_selector* GetSelector() const override { return nullptr; }
  NSEvent* GetNSEvent() const override { return nullptr; }
  void* GetArgument() const override { return nullptr; }
};

// The events that stand for nothing on this platform (a dummy native event)
// and the plain event that only carries a native event.
class CDummyEvent : public COSXDummyNativeEvent, public virtual IEvent {
 public:
  INativeEvent const& GetNativeEvent() const override { return *this; }
};

class CEvent : public virtual IEvent {
 public:
  explicit CEvent(INativeEvent const& native) : native_(native) {}
  INativeEvent const& GetNativeEvent() const override { return native_; }

 private:
  INativeEvent const& native_;
};

// A Cocoa message (receiver, selector, and what the derived class adds) that
// can be sent again: to the implementation of another class on the receiver,
// or to another object. The derived classes send it with their argument and
// keep its result.
class COSXNativeMessage : public INativeEvent, public virtual IEvent {
 public:
  COSXNativeMessage(objc_object* receiver, objc_selector* selector)
      : receiver_(receiver), selector_(selector) {}
  void SendToSuperClass(objc_class* cls) override;
  void SendToTarget(objc_object* target) override;
  objc_object* GetObject() const override { return receiver_; }
  objc_selector* GetSelector() const override { return selector_; }
  NSEvent* GetNSEvent() const override { return nullptr; }
  void* GetArgument() const override { return nullptr; }
  INativeEvent const& GetNativeEvent() const override { return *this; }

 protected:
  // Sends the message through `super` (when not null) or to `target`.
  virtual void Deliver(objc_super* super, objc_object* target) = 0;

  objc_object* receiver_;
  objc_selector* selector_;
};

// A message without argument.
class COSXNativeEvent : public COSXNativeMessage {
 public:
  using COSXNativeMessage::COSXNativeMessage;

 protected:
  void Deliver(objc_super* super, objc_object* target) override;
};

// A message without argument answered with a BOOL (NO until sent).
class COSXNativeBoolReturnEvent : public COSXNativeMessage {
 public:
  using COSXNativeMessage::COSXNativeMessage;
  BOOL GetResult() const { return result_; }
  void SetResult(BOOL result) { result_ = result; }

 protected:
  void Deliver(objc_super* super, objc_object* target) override;

 private:
  BOOL result_ = NO;
};

// A message with a BOOL.
class COSXNativeBoolEvent : public COSXNativeMessage {
 public:
  COSXNativeBoolEvent(objc_object* receiver, objc_selector* selector, BOOL value)
      : COSXNativeMessage(receiver, selector), value_(value) {}
  BOOL GetValue() const { return value_; }

 protected:
  void Deliver(objc_super* super, objc_object* target) override;

 private:
  BOOL value_;
};

// drawRect: and its kind: a message with a rectangle.
class COSXNativeDrawEvent : public COSXNativeMessage {
 public:
  COSXNativeDrawEvent(objc_object* receiver, objc_selector* selector, const NSRect& rect)
      : COSXNativeMessage(receiver, selector), rect_(rect) {}
  void* GetArgument() const override { return const_cast<NSRect*>(&rect_); }

 protected:
  void Deliver(objc_super* super, objc_object* target) override;

 private:
  NSRect rect_;
};

// hitTest:: a message with a point, answered with a view (nil until sent).
class COSXNativeHitTestEvent : public COSXNativeMessage {
 public:
  COSXNativeHitTestEvent(objc_object* receiver, objc_selector* selector, const NSPoint& point)
      : COSXNativeMessage(receiver, selector), point_(point) {}
  void* GetArgument() const override { return const_cast<NSPoint*>(&point_); }
  objc_object* GetResult() const { return result_; }
  void SetResult(objc_object* result) { result_ = result; }

 protected:
  void Deliver(objc_super* super, objc_object* target) override;

 private:
  NSPoint point_;
  objc_object* result_ = nullptr;
};

// A notification message: a message with an object.
class COSXNativeNotificationEvent : public COSXNativeMessage {
 public:
  COSXNativeNotificationEvent(objc_object* receiver, objc_selector* selector, objc_object* notification)
      : COSXNativeMessage(receiver, selector), notification_(notification) {}

 protected:
  void Deliver(objc_super* super, objc_object* target) override;

 private:
  objc_object* notification_;
};

// windowShouldClose: and its kind: a message with the sender, answered with
// a BOOL (YES until sent).
class COSXNativeShouldCloseEvent : public COSXNativeMessage {
 public:
  COSXNativeShouldCloseEvent(objc_object* receiver, objc_selector* selector, objc_object* sender)
      : COSXNativeMessage(receiver, selector), sender_(sender) {}
  BOOL GetResult() const { return result_; }
  void SetResult(BOOL result) { result_ = result; }

 protected:
  void Deliver(objc_super* super, objc_object* target) override;

 private:
  objc_object* sender_;
  BOOL result_ = YES;
};

// Framework events that carry no Cocoa message (a dummy native event).
class COSXPositionEvent : public virtual IPositionEvent {
 public:
  explicit COSXPositionEvent(const NSPoint& point) : point_(point) {}
  INativeEvent const& GetNativeEvent() const override { return dummy_; }
  // The point, truncated.
  Core::C2DPoint GetPoint() const override {
    return Core::C2DPoint(static_cast<int>(point_.x), static_cast<int>(point_.y));
  }

 private:
  NSPoint point_;
  COSXDummyNativeEvent dummy_;
};

class COSXSizeEvent : public virtual ISizeEvent {
 public:
  explicit COSXSizeEvent(const Core::C2DSize& size) : size_(size) {}
  INativeEvent const& GetNativeEvent() const override { return dummy_; }
  Core::C2DSize GetSize() const override { return size_; }

 private:
  Core::C2DSize size_;
  COSXDummyNativeEvent dummy_;
};

class COSXOpenEvent : public virtual IWindowCreateEvent {
 public:
  explicit COSXOpenEvent(const Core::C2DRectangle& rectangle) : rectangle_(rectangle) {}
  INativeEvent const& GetNativeEvent() const override { return dummy_; }
  Core::C2DRectangle GetRectangle() const override { return rectangle_; }

 private:
  Core::C2DRectangle rectangle_;
  COSXDummyNativeEvent dummy_;
};

// An enable change, over the bool message that carried it.
class COSXEnableEvent : public virtual IEnableEvent {
 public:
  explicit COSXEnableEvent(const COSXNativeBoolEvent& native) : native_(native) {}
  INativeEvent const& GetNativeEvent() const override { return native_; }
  bool GetEnable() const override { return native_.GetValue() != NO; }

 private:
  const COSXNativeBoolEvent& native_;
};

class COSXNativeNSEvent : public COSXDummyNativeEvent, public virtual IEvent {
 public:
  // `event` is kept only when it is an NSEvent.
  COSXNativeNSEvent(objc_object* receiver, objc_selector* selector, objc_object* event);

  // Runs that class's implementation of the message on the receiver; nothing
  // when something is missing or the class does not respond to the selector.
  void SendToSuperClass(objc_class* cls) override;
  // Sends the message with the event to another object that responds to it.
  void SendToTarget(objc_object* target) override;
  objc_object* GetObject() const override { return receiver_; }
  objc_selector* GetSelector() const override { return selector_; }
  NSEvent* GetNSEvent() const override { return event_; }
  void* GetArgument() const override { return const_cast<NSEvent**>(&event_); }
  INativeEvent const& GetNativeEvent() const override { return *this; }
  // Whether the event is a person's gesture: a mouse button pressed or
  // released, or a key (System::CUserGestureScope).
  bool IsUserGesture() const;

 private:
  objc_object* receiver_;
  objc_selector* selector_;
  NSEvent* event_;
};

class COSXKeyEvent : public virtual IKeyEvent {
 public:
  explicit COSXKeyEvent(const COSXNativeNSEvent& native) : native_(native) {}
  INativeEvent const& GetNativeEvent() const override { return native_; }
  Keys::EVirtualKey GetVirtualKey() const override;
  char GetChar() const override;
  char const* GetUniChar() const override;
  bool IsKeyDown(Keys::EVirtualModifierKey modifier) const override;
  int GetRepetitionCount() const override { return 1; }

 protected:
  const COSXNativeNSEvent& native_;
  mutable std::string text_;
};

// The second key event after a key-down, which presents Return and keypad
// Enter as the character 10, and Tab and Escape as themselves, all with key
// code 0. It cannot be passed back to Cocoa.
class COSXDummyCharKeyEvent : public COSXKeyEvent {
 public:
  explicit COSXDummyCharKeyEvent(const COSXNativeNSEvent& native) : COSXKeyEvent(native) {}
  // Whether `source` has a dummy; sets the dummy's replacement character.
  static bool TranslateEvent(const IKeyEvent& source, COSXDummyCharKeyEvent& dummy);

  INativeEvent const& GetNativeEvent() const override { return dummy_; }
  Keys::EVirtualKey GetVirtualKey() const override;
  char GetChar() const override;
  char const* GetUniChar() const override;

 private:
  char replacement_ = 0;
  COSXDummyNativeEvent dummy_;
};

// A modifier key going down or up, built from a flags-changed event.
class COSXModifierKeyEvent : public virtual IKeyEvent {
 public:
  COSXModifierKeyEvent(const COSXNativeNSEvent& native, Keys::EVirtualKey key) : native_(native), key_(key) {}
  INativeEvent const& GetNativeEvent() const override { return dummy_; }
  Keys::EVirtualKey GetVirtualKey() const override { return key_; }
  char GetChar() const override { return -1; }
  char const* GetUniChar() const override { return nullptr; }
  bool IsKeyDown(Keys::EVirtualModifierKey modifier) const override;
  int GetRepetitionCount() const override { return 1; }

  // The modifier keys whose flags differ between two flag sets, in the order
  // Alt, Shift, Ctrl, Cmd, each with true when it went down.
  static std::vector<std::pair<Keys::EVirtualKey, bool>> Changes(NSEventModifierFlags before,
                                                                 NSEventModifierFlags after);

 private:
  const COSXNativeNSEvent& native_;
  Keys::EVirtualKey key_;
  COSXDummyNativeEvent dummy_;
};

class COSXMouseWheelEvent : public virtual IMouseWheelEvent {
 public:
  explicit COSXMouseWheelEvent(const COSXNativeNSEvent& native) : native_(native) {}
  INativeEvent const& GetNativeEvent() const override { return native_; }
  // Whole steps, rounded away from zero; Shift on a classic wheel scrolls
  // sideways (the horizontal delta, or the vertical one when that is 0).
  int GetDelta() const override;
  bool IsKeyDown(Keys::EVirtualModifierKey modifier) const override;

 private:
  const COSXNativeNSEvent& native_;
};

class COSXMouseEvent : public virtual IMouseEvent {
 public:
  COSXMouseEvent(const COSXNativeNSEvent& native, bool left, bool middle, bool right)
      : native_(native), left_(left), middle_(middle), right_(right) {}
  INativeEvent const& GetNativeEvent() const override { return native_; }
  // The event's window location in framework coordinates of the receiving
  // view; (0, 0) when the receiver is not a view.
  Core::C2DPoint GetPoint() const override;
  bool IsKeyDown(Keys::EVirtualModifierKey modifier) const override;
  bool IsButtonDown(EMouseButton button) const override;
  bool IsAnyButtonDown() const override;

 private:
  const COSXNativeNSEvent& native_;
  bool left_, middle_, right_;
};

}  // namespace Omber::GUI::Private

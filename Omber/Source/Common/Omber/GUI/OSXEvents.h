#pragma once
// The framework's input events over Cocoa messages.
//
// COSXNativeNSEvent remembers a message that carried an NSEvent (receiver,
// selector, event) and can send it again to the implementation of another
// class (the Cocoa behaviour a toolkit class replaced) or to another object.
// The framework events (key, dummy character, modifier key, mouse, wheel) read
// their answers from it. None of them owns its receiver, event or wrapped
// native event: all are stack objects of one dispatch.
//
// Thread safety: main thread only; GetUniChar writes a buffer in the event.

#include <Omber/GUI/Events.h>

#include <Platform/AppKit/NSEvent.h>

#include <string>
#include <utility>
#include <vector>

namespace Omber::GUI::Private {

// A native event that does nothing when sent and answers nil to every query.
class COSXDummyNativeEvent : public INativeEvent {
 public:
  virtual void SendToSuperClass(objc_class*) {}
  virtual void SendToTarget(objc_object*) {}
  virtual objc_object* GetObject() const { return nullptr; }
  virtual objc_selector* GetSelector() const { return nullptr; }
  virtual NSEvent* GetNSEvent() const { return nullptr; }
  virtual void* GetArgument() const { return nullptr; }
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

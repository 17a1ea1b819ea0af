#pragma once
// Whether the calling thread is handling a person's input: a mouse button
// pressed or released, or a key, delivered to a widget of a window. The GUI's
// event dispatch opens a CUserGestureScope around each such event, and what
// runs synchronously inside it (the control's action, a trigger the click
// fires, a script it runs) sees IsInUserGesture() true. A timer's tick, a
// load, an asynchronous run and a paint are outside every scope.
//
// Work that outside input may ask for only at a person's request (opening a
// document or an address for a skin the user downloaded) checks it.
//
// Thread safety: each thread has its own state; real-time safe (a
// thread-local counter).

namespace Omber::System {

class CUserGestureScope {
 public:
  CUserGestureScope();
  ~CUserGestureScope();
  CUserGestureScope(CUserGestureScope const&) = delete;
  CUserGestureScope& operator=(CUserGestureScope const&) = delete;
};

bool IsInUserGesture();

}  // namespace Omber::System

#pragma once
// The OpenGL view: a native widget whose view is an NSOpenGLView showing a
// 3-D scene drawn with OpenGL 1.1 in immediate mode, with a camera the user
// moves with the mouse.
//
// COpenGLWidgetBase: the native side. Its view class is built at run time on
//   NSOpenGLView; the view asks for a double-buffered pixel format with a
//   32-bit depth buffer and 4, then 2 samples, then none, reads the driver
//   strings when it opens and turns AppKit's reshape and drawRect: into
//   glSizeChanged and glDraw (followed by flushBuffer).
// COpenGLWidget: the camera. Translation, rotation (stored in radians, set and
//   read in degrees) and per-axis scale ratios, with change events; the
//   projection on resize, the model-view transform on draw and a default
//   scene. Its mouse target turns the scene like a trackball (left drag), pans
//   it (left drag with Control, or with both buttons), moves it nearer or
//   farther (wheel; finer with Shift) and restores the default view (right
//   button); each gesture is bracketed by the user capture.
// CGUI3DObjectViewer: a COpenGLWidget whose scene is one I3DObject, redrawn
//   whenever the object changes.
//
// Thread safety: main thread only; every OpenGL call runs there with the
// view's context current (inside AppKit's reshape and draw, or between
// glSelectContext and glUnSelectContext).

#include <Omber/Core/Capture.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/GUI/EventTargets.h>
#include <Omber/GUI/Native/Widget.h>
#include <Omber/GUI/OpenGLMath.h>

namespace Omber::GUI::OpenGL {

class COpenGLWidgetBase : public CWidget {
 public:
  COpenGLWidgetBase() = default;
  // A view that outlives the widget no longer reaches it.
  ~COpenGLWidgetBase() override;

  // Creates the NSOpenGLView in the parent's view and binds it to this
  // widget. False, binding nothing, when no view could be made or no pixel
  // format exists (the view is then destroyed at once).
  bool CreateWithWidget(IWidget& parent) override;
  void Destroy() override;

  // Makes the view's context current / clears the current context. Without
  // a context (no pixel format could be made) the first does nothing.
  void glSelectContext();
  void glUnSelectContext();
  // Whether the view exists and has an OpenGL context.
  bool HasContext() const;

  // The driver strings read when the view opened ("" before).
  const char* GetOpenGLVendor() const { return vendor_.GetChar(); }
  const char* GetOpenGLRenderer() const { return renderer_.GetChar(); }
  const char* GetOpenGLVersion() const { return version_.GetChar(); }

  // Called on reshape with the context current.
  virtual void glSizeChanged() = 0;
  // Draws the picture; the context is current.
  virtual void glDraw() const = 0;
  // Draws the scene (called by glDraw).
  virtual void glRender() const = 0;

  // The reshape handler as a member: the view base class first, then
  // glSizeChanged when the view has a context.
  void DispatchReshapeEvent(Private::COSXNativeEvent& event);

  // The name of the view's instance variable that points at the widget.
  static const char* GetOpenGLWidgetAttributeName() { return "m_COpenGLWidgetBaseMember"; }

 protected:
  // Adds reshape, initWithFrame: and the widget variable.
  objc_class* BuildWidgetClass(objc_class* viewBaseClass, const char* className) override;
  // Reads the driver strings, then lets CWidget finish opening.
  bool ProcessOpenEvent(Private::COSXOpenEvent& event) override;
  // glDraw, then flushBuffer; nothing without a context.
  void ProcessDrawEvent(Private::COSXNativeDrawEvent& event) override;

 private:
  Core::CCharString vendor_;
  Core::CCharString version_;
  Core::CCharString renderer_;
};

class COpenGLWidget : public COpenGLWidgetBase {
 public:
  COpenGLWidget();

  // Translation; a change invalidates the view and notifies its event.
  void SetTx(float value);
  void SetTy(float value);
  void SetTz(float value);
  float GetTx() const { return translation_.x; }
  float GetTy() const { return translation_.y; }
  float GetTz() const { return translation_.z; }
  Core::IEventProvider& GetTxChangedEvent() { return txChanged_; }
  Core::IEventProvider& GetTyChangedEvent() { return tyChanged_; }
  Core::IEventProvider& GetTzChangedEvent() { return tzChanged_; }

  // Rotation, in degrees (stored in radians).
  void SetRx(float degrees);
  void SetRy(float degrees);
  void SetRz(float degrees);
  float GetRx() const { return RadianToDegree(rotation_.x); }
  float GetRy() const { return RadianToDegree(rotation_.y); }
  float GetRz() const { return RadianToDegree(rotation_.z); }
  Core::IEventProvider& GetRxChangedEvent() { return rxChanged_; }
  Core::IEventProvider& GetRyChangedEvent() { return ryChanged_; }
  Core::IEventProvider& GetRzChangedEvent() { return rzChanged_; }

  // Scale factors applied after the rotation; a change invalidates only.
  void SetXRatio(float value);
  void SetYRatio(float value);
  void SetZRatio(float value);
  float GetXRatio() const { return ratios_.x; }
  float GetYRatio() const { return ratios_.y; }
  float GetZRatio() const { return ratios_.z; }

  // The default view, stored only (rotation in degrees).
  void SetDefaultTx(float value) { defaultTranslation_.x = value; }
  void SetDefaultTy(float value) { defaultTranslation_.y = value; }
  void SetDefaultTz(float value) { defaultTranslation_.z = value; }
  void SetDefaultRx(float degrees) { defaultRotation_.x = DegreeToRadian(degrees); }
  void SetDefaultRy(float degrees) { defaultRotation_.y = DegreeToRadian(degrees); }
  void SetDefaultRz(float degrees) { defaultRotation_.z = DegreeToRadian(degrees); }

  // Back to the default view; all six events are notified, changed or not.
  void DefaultTransform();
  void FireRotationEvents();
  Core::ICapture& GetUserCapture() { return userCapture_; }

  IMouseTarget& GetMouseEventsHandler() override { return mouseTarget_; }

  // Viewport, projection (skipped while the height is 0) and GL state.
  void glSizeChanged() override;
  // Clears, then draws the scene under the camera transform.
  void glDraw() const override;
  // A pyramid and a cube; derived classes draw their own scene.
  void glRender() const override;

 protected:
  class CMouseTarget : public GUI::CMouseTarget {
   public:
    explicit CMouseTarget(COpenGLWidget& widget);
    void OnLButtonDown(IMouseEvent const& event) override;
    void OnLButtonUp(IMouseEvent const& event) override;
    void OnRButtonDown(IMouseEvent const& event) override;
    bool OnMouseDrag(IMouseEvent const& event) override;
    void OnMouseWheel(IMouseWheelEvent const& event) override;

   private:
    void Pan(Core::C2DPoint const& point);
    void Rotate(Core::C2DPoint const& point);

    bool dragging_ = false;
    Core::C2DPoint lastPoint_{0, 0};
    COpenGLWidget& widget_;
  };

 private:
  // Sets one axis: nothing when equal, else store, invalidate and notify
  // (when an event is given).
  void SetAxis(float& axis, float value, Core::CEventProvider* changed);

  VMath::Vector3<float> translation_{0, 0, 0};
  VMath::Vector3<float> defaultTranslation_{0, 0, 0};
  VMath::Vector3<float> ratios_{1.0f, 1.0f, 1.0f};
  VMath::Vector3<float> rotation_{0, 0, 0};
  VMath::Vector3<float> defaultRotation_{0, 0, 0};
  CMouseTarget mouseTarget_;
  Core::CEventProvider txChanged_;
  Core::CEventProvider tyChanged_;
  Core::CEventProvider tzChanged_;
  Core::CEventProvider rxChanged_;
  Core::CEventProvider ryChanged_;
  Core::CEventProvider rzChanged_;
  Core::CCapture userCapture_;
};

// A 3-D object of a scene.
class I3DObject {
 public:
  virtual void Show(bool show) = 0;
  virtual bool GetShow() const = 0;
  virtual void SetOpacity(float opacity) = 0;
  virtual float GetOpacity() const = 0;
  virtual void SetPosition(VMath::Vector3<float> const& position) = 0;
  // Draws the object; the context is current.
  virtual void glRender() const = 0;
  // Adds a child before `before` (null, or not a child: at the end).
  virtual void AddChildObject(I3DObject& child, I3DObject* before) = 0;
  // Notified when the object changes so that its view redraws.
  virtual Core::IEventProvider& Get3DObjectChangedEvent() = 0;
  virtual ~I3DObject() = default;
};

class CGUI3DObjectViewer : public COpenGLWidget {
 public:
  // Takes ownership of the object.
  explicit CGUI3DObjectViewer(I3DObject& object);
  ~CGUI3DObjectViewer() override;

  I3DObject& GetObject() { return object_; }
  // The object, when it is shown.
  void glRender() const override;

 private:
  I3DObject& object_;
  Core::TCommand<CGUI3DObjectViewer> invalidateCommand_;
  void InvalidateView() { Invalidate(); }
};

}  // namespace Omber::GUI::OpenGL

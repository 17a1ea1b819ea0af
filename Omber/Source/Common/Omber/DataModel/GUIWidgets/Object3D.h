#pragma once
// The 3-D objects of a 3-D view: C3DObjectBase gives every node visibility,
// opacity (which each subclass applies to its own colours), a position
// offset, an owned list of children and a change event that reaches the
// view; C3DCompositeObject is the plain group node. Rendering is OpenGL 1.1
// immediate mode on the view's current context, through a small table of
// the GL functions the objects use: libGL in the product, a recorder in
// tests (SetGLFunctions), so that scenes are checked without a display.
//
// A child is held by one parent once: adding a child that the object
// already holds, that has a parent, or that is the object or one of its
// ancestors is refused and leaves the child with its caller.
//
// Thread safety: the main thread only; rendering runs in the view's drawing
// call on that thread.

#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/GUI/Native/OpenGLWidget.h>
#include <Omber/Graphics/VMath.h>

#include <vector>

namespace Omber::GUI::OpenGL {

// The GL entry points of the 3-D objects (enum values as GL defines them).
struct C3DGLFunctions {
  void (*PushMatrix)();
  void (*PopMatrix)();
  void (*Translatef)(float x, float y, float z);
  void (*PolygonMode)(unsigned face, unsigned mode);
  void (*Begin)(unsigned mode);
  void (*End)();
  void (*Color4f)(float r, float g, float b, float a);
  void (*Color4d)(double r, double g, double b, double a);
  void (*Vertex3f)(float x, float y, float z);
};

namespace GLConstants {
inline constexpr unsigned kLines = 0x0001;
inline constexpr unsigned kQuads = 0x0007;
inline constexpr unsigned kFrontAndBack = 0x0408;
inline constexpr unsigned kPoint = 0x1B00;
inline constexpr unsigned kLine = 0x1B01;
inline constexpr unsigned kFill = 0x1B02;
}  // namespace GLConstants

// The table in use: libGL's unless a test installed its own.
C3DGLFunctions const& GL();
// Installs a table (null: libGL's again); the table must outlive its use.
void SetGLFunctions(C3DGLFunctions const* functions);

class C3DObjectBase : public virtual I3DObject {
 public:
  C3DObjectBase();
  C3DObjectBase(C3DObjectBase const&) = delete;
  C3DObjectBase& operator=(C3DObjectBase const&) = delete;
  // Deletes every child, in list order.
  ~C3DObjectBase() override;

  void Show(bool show) override;
  bool GetShow() const override { return shown_; }
  // Limited to 0 to 1; NaN changes nothing.
  void SetOpacity(float opacity) override;
  float GetOpacity() const override { return opacity_; }
  void SetPosition(VMath::Vector3<float> const& position) override;
  // Translates by the position, draws the object's own geometry, then its
  // shown children; its own shown flag is the caller's business.
  void glRender() const override;
  // Takes the child and inserts it before `before` (at the end when null or
  // not a child), unless it is refused (see above).
  void AddChildObject(I3DObject& child, I3DObject* before) override;
  Core::IEventProvider& Get3DObjectChangedEvent() override { return changed_; }

  // Notifies the change event when shown.
  void Invalidate();
  size_t GetChildrenCount() const { return children_.size(); }
  C3DObjectBase const* GetParent() const { return parent_; }

 protected:
  // The object's own geometry, in its translated frame.
  virtual void glDoRender() const = 0;

 private:
  Core::TCommand<C3DObjectBase> invalidateCommand_;
  float opacity_ = 1.0f;
  bool shown_ = true;
  VMath::Vector3<float> position_{0, 0, 0};
  Core::CEventProvider changed_;
  std::vector<I3DObject*> children_;
  C3DObjectBase* parent_ = nullptr;
};

class C3DCompositeObject : public C3DObjectBase {
 protected:
  void glDoRender() const override {}
};

}  // namespace Omber::GUI::OpenGL

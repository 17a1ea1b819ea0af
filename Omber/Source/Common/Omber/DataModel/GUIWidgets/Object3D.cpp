/*
 * Draws a tree of 3-D nodes and reports changes up the same tree. Rendering goes down: a node
 * shifts the matrix by its position, draws itself, then its shown children, so positions add up
 * along the path. Changes go up: a parent listens to its children's change events with Invalidate,
 * which passes a notice on only while that parent is shown.
 */
#include <Omber/DataModel/GUIWidgets/Object3D.h>

#include <GL/gl.h>

#include <algorithm>

namespace Omber::GUI::OpenGL {

namespace {

C3DGLFunctions const kLibGL = {
    [] { glPushMatrix(); },
    [] { glPopMatrix(); },
    [](float x, float y, float z) { glTranslatef(x, y, z); },
    [](unsigned face, unsigned mode) { glPolygonMode(face, mode); },
    [](unsigned mode) { glBegin(mode); },
    [] { glEnd(); },
    [](float r, float g, float b, float a) { glColor4f(r, g, b, a); },
    [](double r, double g, double b, double a) { glColor4d(r, g, b, a); },
    [](float x, float y, float z) { glVertex3f(x, y, z); },
};

C3DGLFunctions const* installed = nullptr;

static_assert(GLConstants::kLines == GL_LINES && GLConstants::kQuads == GL_QUADS &&
              GLConstants::kFrontAndBack == GL_FRONT_AND_BACK && GLConstants::kPoint == GL_POINT &&
              GLConstants::kLine == GL_LINE && GLConstants::kFill == GL_FILL);

}  // namespace

C3DGLFunctions const& GL() {
  return installed != nullptr ? *installed : kLibGL;
}

void SetGLFunctions(C3DGLFunctions const* functions) {
  installed = functions;
}

C3DObjectBase::C3DObjectBase() : invalidateCommand_(this, &C3DObjectBase::Invalidate) {}

// The listener is removed before the delete, because the event it is registered with belongs to
// the child.
C3DObjectBase::~C3DObjectBase() {
  for (I3DObject* child : children_) {
    child->Get3DObjectChangedEvent().RemoveListener(invalidateCommand_);
    delete child;
  }
}

void C3DObjectBase::Invalidate() {
  if (shown_) changed_.Notify();
}

// Notifies directly: Invalidate is silent once shown_ is false, so listeners would not hear of the
// hiding.
void C3DObjectBase::Show(bool show) {
  if (shown_ == show) return;
  shown_ = show;
  changed_.Notify();
}

void C3DObjectBase::SetOpacity(float opacity) {
  // NaN fails both range tests below and differs from any opacity_, so it would be stored.
  if (opacity != opacity) return;  // NaN
  opacity = opacity <= 0.0f ? 0.0f : (opacity >= 1.0f ? 1.0f : opacity);
  if (opacity == opacity_) return;
  opacity_ = opacity;
  Invalidate();
}

void C3DObjectBase::SetPosition(VMath::Vector3<float> const& position) {
  position_ = position;
  Invalidate();
}

void C3DObjectBase::glRender() const {
  C3DGLFunctions const& gl = GL();
  gl.PushMatrix();
  gl.Translatef(position_.x, position_.y, position_.z);
  glDoRender();
  for (I3DObject* child : children_) {
    if (child->GetShow()) child->glRender();
  }
  gl.PopMatrix();
}

void C3DObjectBase::AddChildObject(I3DObject& child, I3DObject* before) {
  // Also covers children that are not a C3DObjectBase and so have no parent_ to test.
  if (std::find(children_.begin(), children_.end(), &child) != children_.end()) return;
  auto* node = dynamic_cast<C3DObjectBase*>(&child);
  if (node != nullptr) {
    if (node->parent_ != nullptr) return;
    // The walk starts at this object itself; a cycle would make glRender recurse without end.
    for (C3DObjectBase const* ancestor = this; ancestor != nullptr; ancestor = ancestor->parent_) {
      if (ancestor == node) return;
    }
    node->parent_ = this;
  }
  child.Get3DObjectChangedEvent().AddListener(invalidateCommand_);
  auto const at = before != nullptr ? std::find(children_.begin(), children_.end(), before) : children_.end();
  children_.insert(at, &child);
  changed_.Notify();
}

}  // namespace Omber::GUI::OpenGL

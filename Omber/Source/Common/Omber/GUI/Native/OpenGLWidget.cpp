#include <Omber/GUI/Native/OSXEvents.h>
#include <Omber/GUI/Native/OpenGLWidget.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/AppKit/NSOpenGL.h>
#include <Platform/objc/message.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

namespace Omber::GUI::OpenGL {

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

// Below this length a trackball vector or axis counts as zero.
constexpr float kTinyLength = 4.37114e-5f;

COpenGLWidgetBase* OpenGLWidgetOf(id view) {
  void* widget = nullptr;
  object_getInstanceVariable(view, COpenGLWidgetBase::GetOpenGLWidgetAttributeName(), &widget);
  return static_cast<COpenGLWidgetBase*>(widget);
}

id NewPixelFormat(std::initializer_list<NSOpenGLPixelFormatAttribute> attributes) {
  id format = objc::Send<id>(objc_getClass("NSOpenGLPixelFormat"), Sel("alloc"));
  return objc::Send<id, const NSOpenGLPixelFormatAttribute*>(format, Sel("initWithAttributes:"),
                                                             std::data(attributes));
}

// initWithFrame: of the view: the best pixel format on offer (4 samples, then
// 2, then a plain double-buffered one), or nil when there is none.
id OnInitWithFrame(id self, SEL, NSRect frame) {
  id format = nullptr;
  for (NSOpenGLPixelFormatAttribute samples : {4u, 2u}) {
    format = NewPixelFormat({NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer, NSOpenGLPFANoRecovery,
                             NSOpenGLPFADepthSize, 32, NSOpenGLPFASampleBuffers, 1, NSOpenGLPFASamples,
                             samples, 0});
    if (format) break;
  }
  if (!format)
    format = NewPixelFormat({NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer, NSOpenGLPFADepthSize, 32, 0});
  id result = objc::Send<id, NSRect, id>(self, Sel("initWithFrame:pixelFormat:"), frame, format);
  if (format) objc::Send<void>(format, Sel("release"));
  return result;
}

void OnReshape(id self, SEL sel) {
  if (COpenGLWidgetBase* widget = OpenGLWidgetOf(self)) {
    Private::COSXNativeEvent event(self, sel);
    widget->DispatchReshapeEvent(event);
    return;
  }
  objc_super super{self, objc_getClass("NSOpenGLView")};
  objc::SendSuper<void>(&super, sel);
}

id ContextOf(objc_object* view) {
  return view ? objc::Send<id>(view, Sel("openGLContext")) : nullptr;
}

void CopyGLString(GLenum name, Core::CCharString& out) {
  const GLubyte* text = glGetString(name);
  out.Copy(text ? reinterpret_cast<const char*>(text) : "");
}

}  // namespace

// ---- COpenGLWidgetBase ------------------------------------------------------

objc_class* COpenGLWidgetBase::BuildWidgetClass(objc_class* viewBaseClass, const char* className) {
  objc_class* cls = CWidget::BuildWidgetClass(viewBaseClass, className);
  if (!cls) return nullptr;
  System::ObjCRuntime::AddMethod(cls, Sel("reshape"), &OnReshape);
  System::ObjCRuntime::AddMethod(cls, Sel("initWithFrame:"), &OnInitWithFrame);
  class_addIvar(cls, GetOpenGLWidgetAttributeName(), sizeof(void*), sizeof(void*) == 8 ? 3 : 2, "^v");
  return cls;
}

bool COpenGLWidgetBase::CreateWithWidget(IWidget& parent) {
  if (!OSXCreateOSWidgetWithBaseClass(parent.GetOSRef(), pf::appkit::OpenGLViewClass(), "COpenGLWidgetBase"))
    return false;
  object_setInstanceVariable(view_, GetOpenGLWidgetAttributeName(), this);
  // Without a pixel format (no display, or no GLX configuration) the view would have no
  // context and could never draw: it is not created.
  if (!HasContext()) {
    Destroy();
    return false;
  }
  return true;
}

COpenGLWidgetBase::~COpenGLWidgetBase() {
  if (view_) object_setInstanceVariable(view_, GetOpenGLWidgetAttributeName(), nullptr);
}

void COpenGLWidgetBase::Destroy() {
  if (view_) object_setInstanceVariable(view_, GetOpenGLWidgetAttributeName(), nullptr);
  CWidget::Destroy();
}

void COpenGLWidgetBase::DispatchReshapeEvent(Private::COSXNativeEvent& event) {
  CallOldWindowProc(event);
  if (HasContext()) glSizeChanged();
}

bool COpenGLWidgetBase::ProcessOpenEvent(Private::COSXOpenEvent& event) {
  if (id context = ContextOf(view_)) {
    objc::Send<void>(context, Sel("makeCurrentContext"));
    CopyGLString(GL_VENDOR, vendor_);
    CopyGLString(GL_RENDERER, renderer_);
    CopyGLString(GL_VERSION, version_);
    glUnSelectContext();
  }
  return CWidget::ProcessOpenEvent(event);
}

void COpenGLWidgetBase::ProcessDrawEvent(Private::COSXNativeDrawEvent&) {
  // Without a context the calls would reach whichever context is current.
  id context = ContextOf(view_);
  if (!context) return;
  glDraw();
  objc::Send<void>(context, Sel("flushBuffer"));
}

void COpenGLWidgetBase::glSelectContext() {
  if (id context = ContextOf(view_)) objc::Send<void>(context, Sel("makeCurrentContext"));
}

void COpenGLWidgetBase::glUnSelectContext() {
  objc::Send<void>(objc_getClass("NSOpenGLContext"), Sel("clearCurrentContext"));
}

bool COpenGLWidgetBase::HasContext() const {
  return ContextOf(view_) != nullptr;
}

// ---- COpenGLWidget ----------------------------------------------------------

COpenGLWidget::COpenGLWidget() : mouseTarget_(*this) {}

void COpenGLWidget::SetAxis(float& axis, float value, Core::CEventProvider* changed) {
  if (axis == value) return;
  axis = value;
  Invalidate();
  if (changed) changed->Notify();
}

void COpenGLWidget::SetTx(float value) {
  SetAxis(translation_.x, value, &txChanged_);
}
void COpenGLWidget::SetTy(float value) {
  SetAxis(translation_.y, value, &tyChanged_);
}
void COpenGLWidget::SetTz(float value) {
  SetAxis(translation_.z, value, &tzChanged_);
}
void COpenGLWidget::SetRx(float degrees) {
  SetAxis(rotation_.x, DegreeToRadian(degrees), &rxChanged_);
}
void COpenGLWidget::SetRy(float degrees) {
  SetAxis(rotation_.y, DegreeToRadian(degrees), &ryChanged_);
}
void COpenGLWidget::SetRz(float degrees) {
  SetAxis(rotation_.z, DegreeToRadian(degrees), &rzChanged_);
}
void COpenGLWidget::SetXRatio(float value) {
  SetAxis(ratios_.x, value, nullptr);
}
void COpenGLWidget::SetYRatio(float value) {
  SetAxis(ratios_.y, value, nullptr);
}
void COpenGLWidget::SetZRatio(float value) {
  SetAxis(ratios_.z, value, nullptr);
}

void COpenGLWidget::DefaultTransform() {
  rotation_ = defaultRotation_;
  translation_ = defaultTranslation_;
  Invalidate();
  txChanged_.Notify();
  tyChanged_.Notify();
  tzChanged_.Notify();
  FireRotationEvents();
}

void COpenGLWidget::FireRotationEvents() {
  rxChanged_.Notify();
  ryChanged_.Notify();
  rzChanged_.Notify();
}

void COpenGLWidget::glSizeChanged() {
  const Core::C2DSize size = GetSize();
  glViewport(0, 0, size.width, size.height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // A view of no height has no aspect ratio: the projection stays the identity.
  if (size.height != 0)
    gluPerspective(45.0, static_cast<float>(size.width) / static_cast<float>(size.height),
                   static_cast<double>(0.1f), 100.0);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_POLYGON_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_MULTISAMPLE);
}

void COpenGLWidget::glDraw() const {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(translation_.x, translation_.y, translation_.z);
  VMath::Matrix4<float> rotation;
  RotationMatrixFromEulerAngles(rotation_.x, rotation_.y, rotation_.z, rotation);
  glMultMatrixf(rotation.m);
  glScalef(ratios_.x, ratios_.y, ratios_.z);
  glRender();
  glPopMatrix();
}

void COpenGLWidget::glRender() const {
  glTranslatef(-1.5f, 0.0f, 0.0f);
  // A pyramid: four sides, each the apex and two corners of the base.
  struct Corner {
    float x, y, z, r, g, b;
  };
  const Corner kCorners[] = {
      {-1, -1, 1, 0, 1, 0}, {1, -1, 1, 0, 0, 1}, {1, -1, -1, 0, 1, 0}, {-1, -1, -1, 0, 0, 1}};
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < 4; ++i) {
    const Corner& a = kCorners[i];
    const Corner& b = kCorners[(i + 1) % 4];
    glColor3f(1, 0, 0);
    glVertex3f(0, 1, 0);
    glColor3f(a.r, a.g, a.b);
    glVertex3f(a.x, a.y, a.z);
    glColor3f(b.r, b.g, b.b);
    glVertex3f(b.x, b.y, b.z);
  }
  glEnd();

  glTranslatef(3.0f, 0.0f, 0.0f);
  // A cube of side 2 around the origin, one colour per face.
  glBegin(GL_QUADS);
  glColor3f(0, 1, 0);  // top
  glVertex3f(1, 1, -1);
  glVertex3f(-1, 1, -1);
  glVertex3f(-1, 1, 1);
  glVertex3f(1, 1, 1);
  glColor3f(1, 0.5f, 0);  // bottom
  glVertex3f(1, -1, 1);
  glVertex3f(-1, -1, 1);
  glVertex3f(-1, -1, -1);
  glVertex3f(1, -1, -1);
  glColor3f(1, 0, 0);  // front
  glVertex3f(1, 1, 1);
  glVertex3f(-1, 1, 1);
  glVertex3f(-1, -1, 1);
  glVertex3f(1, -1, 1);
  glColor3f(1, 1, 0);  // back
  glVertex3f(1, -1, -1);
  glVertex3f(-1, -1, -1);
  glVertex3f(-1, 1, -1);
  glVertex3f(1, 1, -1);
  glColor3f(0, 0, 1);  // left
  glVertex3f(-1, 1, 1);
  glVertex3f(-1, 1, -1);
  glVertex3f(-1, -1, -1);
  glVertex3f(-1, -1, 1);
  glColor3f(1, 0, 1);  // right
  glVertex3f(1, 1, -1);
  glVertex3f(1, 1, 1);
  glVertex3f(1, -1, 1);
  glVertex3f(1, -1, -1);
  glEnd();
}

// ---- the mouse target -------------------------------------------------------

COpenGLWidget::CMouseTarget::CMouseTarget(COpenGLWidget& widget)
    : GUI::CMouseTarget(&widget.CWidget::GetMouseEventsHandler()), widget_(widget) {}

void COpenGLWidget::CMouseTarget::OnLButtonDown(IMouseEvent const& event) {
  widget_.userCapture_.BeginCapture();
  lastPoint_ = event.GetPoint();
  dragging_ = true;
}

void COpenGLWidget::CMouseTarget::OnLButtonUp(IMouseEvent const&) {
  dragging_ = false;
  widget_.userCapture_.EndCapture();
}

void COpenGLWidget::CMouseTarget::OnRButtonDown(IMouseEvent const&) {
  widget_.userCapture_.BeginCapture();
  widget_.DefaultTransform();
  widget_.userCapture_.EndCapture();
}

void COpenGLWidget::CMouseTarget::OnMouseWheel(IMouseWheelEvent const& event) {
  widget_.userCapture_.BeginCapture();
  widget_.SetTz(WheelStepTz(widget_.GetTz(), event.GetDelta(), event.IsKeyDown(Keys::kModifierShift)));
  widget_.userCapture_.EndCapture();
}

bool COpenGLWidget::CMouseTarget::OnMouseDrag(IMouseEvent const& event) {
  if (!dragging_) return GUI::CMouseTarget::OnMouseDrag(event);
  const Core::C2DPoint point = event.GetPoint();
  const Core::C2DSize size = widget_.GetSize();
  if (size.width > 1 && size.height > 1 && widget_.HasContext()) {
    const bool pan = event.IsKeyDown(Keys::kModifierCtrl) || (event.IsButtonDown(IMouseEvent::kLeftButton) &&
                                                              event.IsButtonDown(IMouseEvent::kRightButton));
    if (pan)
      Pan(point);
    else
      Rotate(point);
  }
  lastPoint_ = point;
  return true;
}

namespace {

// The camera's view of the window: viewport and projection read from the
// current context; the model-view is the identity.
struct CView {
  GLint viewport[4] = {};
  GLdouble projection[16] = {};
  GLdouble modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

CView ReadView() {
  CView view;
  glGetIntegerv(GL_VIEWPORT, view.viewport);
  glGetDoublev(GL_PROJECTION_MATRIX, view.projection);
  return view;
}

struct CVector {
  double x = 0, y = 0, z = 0;
  double Length() const { return std::sqrt(x * x + y * y + z * z); }
};

// The point of the plane z = planeZ under the window point (taken as it is).
CVector OnPlane(CView const& view, Core::C2DPoint const& point, double planeZ) {
  CVector near, far;
  gluUnProject(point.x, point.y, 0.0, view.modelView, view.projection, view.viewport, &near.x, &near.y,
               &near.z);
  gluUnProject(point.x, point.y, 1.0, view.modelView, view.projection, view.viewport, &far.x, &far.y, &far.z);
  if (near.z == far.z) return {0, 0, planeZ};
  const double t = (planeZ - near.z) / (far.z - near.z);
  return {near.x + t * (far.x - near.x), near.y + t * (far.y - near.y), planeZ};
}

// The point of the trackball sphere over a window point, normalised (zero
// when too short).
CVector OnSphere(Core::C2DPoint const& point, double cx, double cy, int width, int height) {
  CVector v;
  v.x = 2.0 * (point.x - cx) / (width - 1);
  v.y = -2.0 * (point.y - cy) / (height - 1);
  const double zz = 1.0 - v.x * v.x - v.y * v.y;
  v.z = zz > 0 ? std::sqrt(zz) : 0.0;
  const double length = v.Length();
  if (length <= kTinyLength) return {};
  return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

void COpenGLWidget::CMouseTarget::Pan(Core::C2DPoint const& point) {
  widget_.glSelectContext();
  const CView view = ReadView();
  widget_.glUnSelectContext();
  const double tz = widget_.GetTz();
  const CVector from = OnPlane(view, lastPoint_, tz);
  const CVector to = OnPlane(view, point, tz);
  widget_.SetTx(static_cast<float>(widget_.GetTx() + (to.x - from.x)));
  widget_.SetTy(static_cast<float>(widget_.GetTy() + (from.y - to.y)));
}

void COpenGLWidget::CMouseTarget::Rotate(Core::C2DPoint const& point) {
  const Core::C2DSize size = widget_.GetSize();
  widget_.glSelectContext();
  const CView view = ReadView();
  // The trackball's centre: where the model origin shows in the window.
  GLdouble wx = 0, wy = 0, wz = 0;
  gluProject(widget_.GetTx(), widget_.GetTy(), widget_.GetTz(), view.modelView, view.projection,
             view.viewport, &wx, &wy, &wz);
  const double cx = wx;
  const double cy = size.height - wy;
  const CVector a = OnSphere(lastPoint_, cx, cy, size.width, size.height);
  const CVector b = OnSphere(point, cx, cy, size.width, size.height);
  const double dot = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0, 1.0);
  const double angle = std::acos(dot) * 180.0 * 0.3183098861837907;
  CVector axis{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const double length = axis.Length();
  if (length <= kTinyLength) {
    widget_.glUnSelectContext();
    return;
  }
  axis = {axis.x / length, axis.y / length, axis.z / length};
  VMath::Matrix4<float> current;
  RotationMatrixFromEulerAngles(widget_.rotation_.x, widget_.rotation_.y, widget_.rotation_.z, current);
  VMath::Matrix4<float> turned;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glRotatef(static_cast<float>(angle), static_cast<float>(axis.x), static_cast<float>(axis.y),
            static_cast<float>(axis.z));
  glMultMatrixf(current.m);
  glGetFloatv(GL_MODELVIEW_MATRIX, turned.m);
  glPopMatrix();
  widget_.glUnSelectContext();
  EulerAnglesFromRotationMatrix(turned, widget_.rotation_.x, widget_.rotation_.y, widget_.rotation_.z);
  widget_.Invalidate();
  widget_.FireRotationEvents();
}

// ---- CGUI3DObjectViewer -----------------------------------------------------

CGUI3DObjectViewer::CGUI3DObjectViewer(I3DObject& object)
    : object_(object), invalidateCommand_(*this, &CGUI3DObjectViewer::InvalidateView) {
  object_.Get3DObjectChangedEvent().AddListener(invalidateCommand_);
}

CGUI3DObjectViewer::~CGUI3DObjectViewer() {
  object_.Get3DObjectChangedEvent().RemoveListener(invalidateCommand_);
  delete &object_;
  Destroy();
}

void CGUI3DObjectViewer::glRender() const {
  if (object_.GetShow()) object_.glRender();
}

}  // namespace Omber::GUI::OpenGL

/*
 * Exposes a 2D drawing library to scripts as counted wrappers around bitmaps, drawing contexts,
 * the facets of a context, and patterns. Facets and patterns hold their context alive and ask its
 * Live() before they touch the surface, so a handle kept past its draw call raises a script
 * exception instead of reaching a surface that is gone. Calls that lay out text first charge the
 * script's memory. File functions look up what they may open in a record that
 * SetGraphicsFileAccess stores on the engine, and do nothing without one. RegisterGraphics binds
 * the free functions below in an order where types come before the declarations that name them.
 */
#include <Omber/AngelScriptEngine/ScriptHeap.h>
#include <Omber/AppEngine/SkinModel/SkinFileAccess.h>
#include <Omber/AppEngineAngelScript/ASGenericCall.h>
#include <Omber/AppEngineAngelScript/ASGraphics.h>
#include <Omber/AppEngineAngelScript/ASProxyBase.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/CairoUtils.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/Geometry.h>
#include <Omber/Graphics/ImageLoader.h>
#include <Omber/Graphics/ScriptUtils.h>
#include <Omber/Graphics/TextLayoutCharge.h>
#include <Omber/System/FileConfinement.h>

#include <angelscript.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

using namespace AngelScript;

namespace Omber::AppEngineAngelScript {

namespace {

namespace G = Omber::Graphics;
using GenericCalls::GenericCall;
using GenericCalls::GenericObjFirst;

constexpr char kDeadObjectAccess[] = "Dead object access";
// The engine's user data slot that holds a CEngineFiles: SetGraphicsFileAccess fills it,
// GetFileAccess reads it and FreeFileAccess deletes it.
constexpr asPWORD kFileAccessUserData = kGraphicsFileAccessUserData;

// Setting the exception does not unwind the native code. The caller still has to return, usually
// with null or an empty value, and the script stops after that. With no script running the message
// is dropped.
void RaiseScriptException(char const* message) {
  if (asIScriptContext* context = asGetActiveContext()) context->SetException(message);
}

// Laying a text out, to draw, outline or measure it, takes inside one native call of the drawing
// library, where no time budget reaches, an array of glyphs of 24 bytes each, their clusters (8)
// and the text converted on the way (its normal form, through 4-byte characters): at most this many
// bytes for each byte of its UTF-8. That much is charged to the script's memory before the call and
// given back after it, so that a text the script may hold (its limit is 128 MiB) is refused with
// "Out of memory" rather than taking many times its size in one call (the same charge as a
// widget's text, Graphics::kLayoutBytesPerTextByte).
bool ChargeLayout(AngelScriptEngine::CScriptHeap::CHold& hold, std::string const& text) {
  // The caller keeps the hold as a local, so the charge lasts until the drawing call has returned.
  // On false the text must not be laid out. The size is widened before the multiplication so that
  // a long text cannot overflow it.
  return hold.Add(static_cast<long long>(text.size()) * G::kLayoutBytesPerTextByte);
}

// BitmapWrapper: a bitmap owned by script handles.
class CScriptBitmap {
 public:
  // Takes ownership of the bitmap, which must not be null because Get and HasPixels dereference
  // it.
  explicit CScriptBitmap(G::IBitmap* bitmap) : bitmap_(bitmap) {}
  CScriptBitmap(CScriptBitmap const&) = delete;
  CScriptBitmap& operator=(CScriptBitmap const&) = delete;
  void AddRef() { ++count_; }
  // The destructor is private, so dropping the last reference is the one way a wrapper ends.
  void Release() {
    if (--count_ == 0) delete this;
  }
  G::IBitmap& Get() const { return *bitmap_; }
  // A wrapper can exist around a bitmap without an image, as CreateBitmap makes for refused sizes.
  // Functions that use the pixels test this first and then answer 0, null or false, or do nothing.
  bool HasPixels() const { return bitmap_->GetOSRef() != nullptr; }

 private:
  ~CScriptBitmap() = default;
  std::unique_ptr<G::IBitmap> bitmap_;
  // Starts at 1 for the creator, whose reference passes to the script handle that receives the
  // pointer. The count is a plain int, so handles have to stay on one thread.
  int count_ = 1;
};

class CScriptContext;

// A facet of a context's surface as scripts hold it: counted with its context, so that a handle
// kept to a facet keeps the context object, and through it knows whether the surface lives.
struct CScriptFacet {
  // A plain pointer is enough: the facet is a member of its owner and cannot outlive it.
  CScriptContext* owner;
  void AddRef();
  void Release();
};

// DrawSurfaceWrapper: a drawing surface, owned when built on a bitmap (which it then keeps), not
// owned when it is the current context of a draw call (alive only during that call).
class CScriptContext {
 public:
  // A non-null bitmap marks the surface as owned, and the context deletes it later. With a null
  // bitmap the surface is borrowed, and the serial recorded here ties it to the draw call of this
  // moment.
  CScriptContext(G::IDrawSurface* surface, CScriptBitmap* bitmap)
      : surface_(surface), bitmap_(bitmap), serial_(G::ScriptUtils::GetCurrentContextSerial()) {
    if (bitmap_ != nullptr) bitmap_->AddRef();
  }
  CScriptContext(CScriptContext const&) = delete;
  CScriptContext& operator=(CScriptContext const&) = delete;
  void AddRef() { ++count_; }
  void Release() {
    if (--count_ == 0) delete this;
  }
  // The surface, or null with "Dead object access" raised in the calling script.
  G::IDrawSurface* Live() const {
    // An owned surface lives as long as this object, so it needs no check.
    if (bitmap_ != nullptr) return surface_;
    // The address alone would not do, since a later draw call may put its surface at the same
    // place. A context made at serial 7 fails this test at serial 8 even when the pointers are
    // equal.
    if (G::ScriptUtils::GetCurrentContext() == surface_ &&
        G::ScriptUtils::GetCurrentContextSerial() == serial_)
      return surface_;
    RaiseScriptException(kDeadObjectAccess);
    return nullptr;
  }

  // The facets have no state of their own beyond the owner; which one it is shows in its address,
  // and Select relies on that. They store this, so the context must stay where it was built, which
  // the deleted copy operations ensure.
  CScriptFacet settings{this}, path{this}, source{this}, mask{this}, transform{this}, font{this},
      patterns{this};

 private:
  ~CScriptContext() {
    // The surface draws into the bitmap's image, so it is deleted before the bitmap's reference is
    // dropped. A borrowed surface is left to the draw call that owns it.
    if (bitmap_ != nullptr) {
      delete surface_;
      bitmap_->Release();
    }
  }
  G::IDrawSurface* surface_;
  CScriptBitmap* bitmap_;
  unsigned long long serial_;
  int count_ = 1;
};

// These are defined here because they need the complete CScriptContext. A reference to a facet is
// a reference to its context, so a script that keeps only the path facet keeps the whole context.
void CScriptFacet::AddRef() {
  owner->AddRef();
}
void CScriptFacet::Release() {
  owner->Release();
}

// DrawPatternWrapper and GradientDrawPatternWrapper: a pattern owned by script handles, used
// only while the surface whose factory made it lives (it keeps that surface's context object).
class CScriptPattern {
 public:
  // Owns pattern. For a gradient, the third argument is a second view of the same object and is
  // not owned; for a plain colour it is null.
  CScriptPattern(CScriptContext& owner, G::IDrawPattern* pattern, G::IGradientDrawPattern* gradient)
      : owner_(owner), pattern_(pattern), gradient_(gradient) {
    owner_.AddRef();
  }
  CScriptPattern(CScriptPattern const&) = delete;
  CScriptPattern& operator=(CScriptPattern const&) = delete;
  void AddRef() { ++count_; }
  void Release() {
    if (--count_ == 0) delete this;
  }
  // When the surface is gone the owner has already raised the script exception, so callers just
  // skip their work on null.
  G::IDrawPattern* Live() const { return owner_.Live() != nullptr ? pattern_.get() : nullptr; }
  G::IGradientDrawPattern* LiveGradient() const { return owner_.Live() != nullptr ? gradient_ : nullptr; }

 private:
  ~CScriptPattern() {
    // The pattern is freed by hand because members are destroyed only after this body, and by then
    // the release below may have deleted the context with its surface.
    pattern_.reset();
    owner_.Release();
  }
  CScriptContext& owner_;
  std::unique_ptr<G::IDrawPattern> pattern_;
  G::IGradientDrawPattern* gradient_;
  int count_ = 1;
};

// File access.

// What an engine's scripts may open: the access it was given, and its two confinements.
struct CEngineFiles {
  explicit CEngineFiles(CScriptFileAccess const& given) : access(given) {
    // With this flag set a single access without folder limits serves both reading and writing,
    // and the folder lists are not consulted.
    if (access.trusted) {
      read = std::make_shared<AppEngine::CSkinFileAccess const>(System::CFileConfinement::Anywhere());
      write = read;
      return;
    }
    // The two accesses are kept apart: the read one names no writable folder and the write one no
    // readable folders. Being allowed to save into a folder therefore does not by itself allow
    // loading from it.
    read = AppEngine::CSkinFileAccess::ForFolders(access.readableFolders, std::string());
    write = AppEngine::CSkinFileAccess::ForFolders({}, access.writableFolder);
  }
  CScriptFileAccess access;
  std::shared_ptr<AppEngine::CSkinFileAccess const> read;
  std::shared_ptr<AppEngine::CSkinFileAccess const> write;
};

// Null means a null engine or one that never received an access record; callers treat both as no
// permission. The engine owns the record, so the pointer is for use within the current call.
CEngineFiles const* GetFileAccess(asIScriptEngine* engine) {
  return engine != nullptr ? static_cast<CEngineFiles const*>(engine->GetUserData(kFileAccessUserData))
                           : nullptr;
}

// The file functions carry no engine argument, so they find it through the script that is calling.
// Outside a running script there is none, and file access is refused.
asIScriptEngine* ActiveEngine() {
  asIScriptContext* context = asGetActiveContext();
  return context != nullptr ? context->GetEngine() : nullptr;
}

// Script functions (the object first where there is one).

int Bitmap_GetWidth(CScriptBitmap* self) {
  return self->HasPixels() ? self->Get().GetSize().width : 0;
}
int Bitmap_GetHeight(CScriptBitmap* self) {
  return self->HasPixels() ? self->Get().GetSize().height : 0;
}
// Each call builds a new surface on the same bitmap. The context takes its own reference to the
// bitmap, so a script may drop its Bitmap handle and go on drawing. The context's first reference
// goes to the script.
CScriptContext* Bitmap_BuildContext(CScriptBitmap* self) {
  if (!self->HasPixels()) return nullptr;
  G::IDrawSurface* surface = self->Get().BuildSurface(nullptr);
  return surface != nullptr ? new CScriptContext(surface, self) : nullptr;
}
void Bitmap_AddRef(CScriptBitmap* self) {
  self->AddRef();
}
void Bitmap_Release(CScriptBitmap* self) {
  self->Release();
}

constexpr char kLoadImageFile[] = "Om::Graphics::LoadImageFile";
constexpr char kSaveImageFile[] = "Om::Graphics::SaveImageFile";

// A regular file of the readable folders, opened without blocking (a FIFO would hang the paint), is
// decoded from that descriptor, its name still choosing the decoder. A refusal is said once for
// each file.
CScriptBitmap* LoadImageFile(std::string const& path) {
  // An empty path or an engine without an access record gives a null handle with no message; a
  // path that is turned away is reported by the read access.
  CEngineFiles const* files = GetFileAccess(ActiveEngine());
  if (path.empty() || files == nullptr) return nullptr;
  System::CFileDescriptor const file = files->read->OpenToRead(path.c_str(), kLoadImageFile, nullptr);
  if (!file.IsOpen()) return nullptr;
  CGContext* image = nullptr;
  {
    // The loader takes only a path, so this object ties the path to the descriptor that is already
    // open. The block ends that tie once decoding is done, while the descriptor is still open.
    System::COpenedFileName const opened(path, file.Get());
    image = G::ImageLoader::LoadImageFile(path.c_str(), nullptr);
  }
  if (image == nullptr)
    files->read->SayRefused(kLoadImageFile, path.c_str(), "it is no image that can be read", nullptr);
  // The wrapper owns the bitmap object built around the decoded image, and its first reference
  // passes to the script.
  return image != nullptr ? new CScriptBitmap(new G::CBitmap(image)) : nullptr;
}

// A PNG file written beside its place in the writable folder and renamed over it.
class CWritePNG : public virtual Core::TIArgReturnCommand<bool, char const*> {
 public:
  // Keeps only a reference, so the command must not outlive the bitmap; SaveImageFile uses it as a
  // local within one call.
  explicit CWritePNG(G::IBitmap const& bitmap) : bitmap_(bitmap) {}
  // The path here is the one ReplaceFile hands over, not the one the script asked for.
  bool Execute(char const* path) override { return G::CairoUtils::WritePNG(bitmap_, path); }

 private:
  G::IBitmap const& bitmap_;
};

// Returns true only when the file was put in place. A bitmap without pixels, an empty path or a
// missing access record gives false without a message.
bool SaveImageFile(CScriptBitmap const& bitmap, std::string const& path) {
  CEngineFiles const* files = GetFileAccess(ActiveEngine());
  if (!bitmap.HasPixels() || path.empty() || files == nullptr) return false;
  CWritePNG write(bitmap.Get());
  std::string why, note;
  // On failure why holds the reason for the report below. A note can also come with a success; it
  // is passed on and the result is still true.
  if (files->write->GetConfinement().ReplaceFile(path.c_str(), write, why, &note)) {
    if (!note.empty()) files->write->SayNote(kSaveImageFile, path.c_str(), note, nullptr);
    return true;
  }
  files->write->SayRefused(kSaveImageFile, path.c_str(), why, nullptr);
  return false;
}

// Never returns null: a negative or too large side, or an unknown format, gives a wrapper around a
// 0 by 0 bitmap. The limit itself is allowed, so a side equal to kMaxBitmapSide passes. The format
// comes in as an int because a script can turn any number into the enum, so it is checked before
// the cast.
CScriptBitmap* CreateBitmap(int width, int height, int format) {
  bool const sizeOk = width >= 0 && height >= 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide;
  bool const formatOk =
      format == G::IBitmap::k8Bits || format == G::IBitmap::k24Bits || format == G::IBitmap::k32Bits;
  if (!sizeOk || !formatOk)
    return new CScriptBitmap(new G::CDIBBitmap(Core::C2DSize(0, 0), G::IBitmap::k32Bits));
  return new CScriptBitmap(
      new G::CDIBBitmap(Core::C2DSize(width, height), static_cast<G::IBitmap::EBitDepth>(format)));
}

// Gives null outside a draw call. Otherwise each call makes a new wrapper tied to the present
// serial, and the null bitmap marks the surface as borrowed, so a script has to fetch the context
// again in the next draw call.
CScriptContext* GetWrappedCurrentContext() {
  G::IDrawSurface* current = G::ScriptUtils::GetCurrentContext();
  return current != nullptr ? new CScriptContext(current, nullptr) : nullptr;
}

// The facets: each forwards to the surface when it lives.
#define OMBER_FACET_CALL(facet, call) \
  if (G::IDrawSurface* surface = self->owner->Live()) surface->facet().call

// Like the other facet functions, this asks the owner for a live surface first. If there is none,
// the drawing call is skipped and the script exception is already set.
void Settings_SetLineWidth(CScriptFacet* self, double width) {
  OMBER_FACET_CALL(settings, SetLineWidth(width));
}
void Settings_SetBlendMode(CScriptFacet* self, G::BlendMode mode) {
  OMBER_FACET_CALL(settings, SetOperator(mode));
}

void Path_MoveTo(CScriptFacet* self, double x, double y) {
  OMBER_FACET_CALL(path, MoveTo(x, y));
}
void Path_RelMoveTo(CScriptFacet* self, double dx, double dy) {
  OMBER_FACET_CALL(path, RelMoveTo(dx, dy));
}
void Path_LineTo(CScriptFacet* self, double x, double y) {
  OMBER_FACET_CALL(path, LineTo(x, y));
}
void Path_CurveTo(CScriptFacet* self, double x1, double y1, double x2, double y2, double x3, double y3) {
  OMBER_FACET_CALL(path, CurveTo(x1, y1, x2, y2, x3, y3));
}
void Path_RelLineTo(CScriptFacet* self, double dx, double dy) {
  OMBER_FACET_CALL(path, RelLineTo(dx, dy));
}
void Path_RelCurveTo(CScriptFacet* self, double x1, double y1, double x2, double y2, double x3, double y3) {
  OMBER_FACET_CALL(path, RelCurveTo(x1, y1, x2, y2, x3, y3));
}
void Path_Arc(CScriptFacet* self, double xc, double yc, double radius, double angle1, double angle2) {
  OMBER_FACET_CALL(path, Arc(xc, yc, radius, angle1, angle2));
}
void Path_ArcNegative(CScriptFacet* self, double xc, double yc, double radius, double angle1, double angle2) {
  OMBER_FACET_CALL(path, ArcNegative(xc, yc, radius, angle1, angle2));
}
void Path_Rectangle(CScriptFacet* self, double x, double y, double width, double height) {
  OMBER_FACET_CALL(path, Rectangle(x, y, width, height));
}
// The hold is declared outside the macro's if statement so that the charge covers the whole Text
// call. A refused charge returns before the surface is looked at.
void Path_Text(CScriptFacet* self, std::string const& text) {
  AngelScriptEngine::CScriptHeap::CHold layout;
  if (!ChargeLayout(layout, text)) return;
  OMBER_FACET_CALL(path, Text(text.c_str()));
}
void Path_NewSubPath(CScriptFacet* self) {
  OMBER_FACET_CALL(path, NewSubPath());
}
void Path_Close(CScriptFacet* self) {
  OMBER_FACET_CALL(path, Close());
}
void Path_Clear(CScriptFacet* self) {
  OMBER_FACET_CALL(path, Clear());
}

void Transform_Translate(CScriptFacet* self, double x, double y) {
  OMBER_FACET_CALL(transform, Translate(x, y));
}
void Transform_Scale(CScriptFacet* self, double sx, double sy) {
  OMBER_FACET_CALL(transform, Scale(sx, sy));
}
void Transform_Rotate(CScriptFacet* self, double degrees) {
  OMBER_FACET_CALL(transform, Rotate(degrees));
}

// The source and the mask share the script type; the facet says which one it is.
G::IDrawPatternSelect* Select(CScriptFacet* self) {
  // The result points into the surface, so callers use it at once and do not keep it.
  G::IDrawSurface* surface = self->owner->Live();
  if (surface == nullptr) return nullptr;
  // The address is compared with the owner's mask member; a facet that is not the mask is taken as
  // the source.
  return self == &self->owner->mask ? &surface->mask() : &surface->source();
}
void Select_SetRGB(CScriptFacet* self, double r, double g, double b) {
  if (G::IDrawPatternSelect* select = Select(self)) select->SetRGB(r, g, b);
}
void Select_SetRGBA(CScriptFacet* self, double r, double g, double b, double a) {
  if (G::IDrawPatternSelect* select = Select(self)) select->SetRGBA(r, g, b, a);
}
void Select_SetBitmap(CScriptFacet* self, CScriptBitmap const& bitmap, double x, double y,
                      G::PatternExtend extend, G::PatternFilter filter) {
  // A bitmap without pixels is ignored before the surface is checked, so this case raises nothing
  // even on a dead context, and the earlier source or mask stays selected.
  if (!bitmap.HasPixels()) return;
  if (G::IDrawPatternSelect* select = Select(self)) select->SetBitmap(bitmap.Get(), x, y, extend, filter);
}

// Takes over the pattern from the factory. A null, from a dead surface or from the factory itself,
// becomes a null handle instead of an empty wrapper.
CScriptPattern* WrapPattern(CScriptFacet* self, G::IDrawPattern* pattern, G::IGradientDrawPattern* gradient) {
  return pattern != nullptr ? new CScriptPattern(*self->owner, pattern, gradient) : nullptr;
}
CScriptPattern* Factory_NewRGB(CScriptFacet* self, double r, double g, double b) {
  G::IDrawSurface* surface = self->owner->Live();
  // The null gradient marks a plain pattern, for which LiveGradient gives null.
  return surface != nullptr ? WrapPattern(self, surface->patterns().NewRGB(r, g, b), nullptr) : nullptr;
}
CScriptPattern* Factory_NewRGBA(CScriptFacet* self, double r, double g, double b, double a) {
  G::IDrawSurface* surface = self->owner->Live();
  return surface != nullptr ? WrapPattern(self, surface->patterns().NewRGBA(r, g, b, a), nullptr) : nullptr;
}
CScriptPattern* Factory_NewLinearGradient(CScriptFacet* self, double x0, double y0, double x1, double y1) {
  G::IDrawSurface* surface = self->owner->Live();
  G::IGradientDrawPattern* gradient =
      surface != nullptr ? surface->patterns().NewLinearGradient(x0, y0, x1, y1) : nullptr;
  // The same object goes in twice, once to be owned and once as the gradient view. Keeping both
  // pointers avoids a cast back from the base class when colour stops are added. A null gradient
  // also converts to a null pattern.
  return WrapPattern(self, gradient, gradient);
}
CScriptPattern* Factory_NewRadialGradient(CScriptFacet* self, double cx0, double cy0, double radius0,
                                          double cx1, double cy1, double radius1) {
  G::IDrawSurface* surface = self->owner->Live();
  G::IGradientDrawPattern* gradient =
      surface != nullptr ? surface->patterns().NewRadialGradient(cx0, cy0, radius0, cx1, cy1, radius1)
                         : nullptr;
  return WrapPattern(self, gradient, gradient);
}

void Font_SelectFontFace(CScriptFacet* self, std::string const& family, G::FontSlant slant,
                         G::FontWeight weight) {
  OMBER_FACET_CALL(font, SelectFontFace(family.c_str(), slant, weight));
}
void Font_SetFontSize(CScriptFacet* self, double size) {
  OMBER_FACET_CALL(font, SetFontSize(size));
}
// Measuring lays the text out just as drawing does, so it is charged in the same way. The charge
// is tried first, and when it fails Live() is not called, so one refusal does not raise a second
// exception. The default value is returned only because the native function has to return
// something.
Omber::Geometry::XYPair<double> Font_GetTextSize(CScriptFacet* self, std::string const& text,
                                                 G::TextExtentMode mode) {
  AngelScriptEngine::CScriptHeap::CHold layout;
  G::IDrawSurface* surface = ChargeLayout(layout, text) ? self->owner->Live() : nullptr;
  return surface != nullptr ? surface->font().GetTextSize(text.c_str(), mode)
                            : Omber::Geometry::XYPair<double>();
}
// Follows the steps of Font_GetTextSize but returns a rectangle, with an origin besides the size.
Omber::Geometry::Rectangle<double> Font_GetTextExtents(CScriptFacet* self, std::string const& text,
                                                       G::TextExtentMode mode) {
  AngelScriptEngine::CScriptHeap::CHold layout;
  G::IDrawSurface* surface = ChargeLayout(layout, text) ? self->owner->Live() : nullptr;
  return surface != nullptr ? surface->font().GetTextExtents(text.c_str(), mode)
                            : Omber::Geometry::Rectangle<double>();
}

#undef OMBER_FACET_CALL

// One pair of functions serves all the facet script types, since each count goes to the owning
// context.
void Facet_AddRef(CScriptFacet* self) {
  self->AddRef();
}
void Facet_Release(CScriptFacet* self) {
  self->Release();
}

void Pattern_AddRef(CScriptPattern* self) {
  self->AddRef();
}
void Pattern_Release(CScriptPattern* self) {
  self->Release();
}
// Patterns act on the surface whose factory made them, so there is no context argument to pass; a
// pattern cannot be selected into another context this way.
void Pattern_SelectAsSource(CScriptPattern* self) {
  if (G::IDrawPattern* pattern = self->Live()) pattern->SelectAsSource();
}
void Pattern_SelectAsMask(CScriptPattern* self) {
  if (G::IDrawPattern* pattern = self->Live()) pattern->SelectAsMask();
}
void Pattern_SetExtend(CScriptPattern* self, G::PatternExtend extend) {
  if (G::IDrawPattern* pattern = self->Live()) pattern->SetExtend(extend);
}
void Pattern_SetFilter(CScriptPattern* self, G::PatternFilter filter) {
  if (G::IDrawPattern* pattern = self->Live()) pattern->SetFilter(filter);
}
// Registered only for the script type that the linear and radial factories return, so the gradient
// pointer is set and a null here means a dead surface.
void Gradient_AddColorStopRGB(CScriptPattern* self, double offset, double r, double g, double b) {
  if (G::IGradientDrawPattern* gradient = self->LiveGradient()) gradient->AddColorStopRGB(offset, r, g, b);
}
void Gradient_AddColorStopRGBA(CScriptPattern* self, double offset, double r, double g, double b, double a) {
  if (G::IGradientDrawPattern* gradient = self->LiveGradient())
    gradient->AddColorStopRGBA(offset, r, g, b, a);
}

void Context_AddRef(CScriptContext* self) {
  self->AddRef();
}
void Context_Release(CScriptContext* self) {
  self->Release();
}
// The accessors return a member by reference without adding to the count. They also make no Live()
// check: reading a facet of a dead context raises nothing, and the first call made through that
// facet does.
CScriptFacet& Context_Settings(CScriptContext* self) {
  return self->settings;
}
CScriptFacet& Context_Path(CScriptContext* self) {
  return self->path;
}
CScriptFacet& Context_Source(CScriptContext* self) {
  return self->source;
}
CScriptFacet& Context_Mask(CScriptContext* self) {
  return self->mask;
}
CScriptFacet& Context_Transform(CScriptContext* self) {
  return self->transform;
}
CScriptFacet& Context_Font(CScriptContext* self) {
  return self->font;
}
CScriptFacet& Context_Patterns(CScriptContext* self) {
  return self->patterns;
}

#define OMBER_CONTEXT_CALL(call) \
  if (G::IDrawSurface* surface = self->Live()) surface->call

// The context's own functions follow the facet pattern, with Live() asked on the context itself.
void Context_Paint(CScriptContext* self) {
  OMBER_CONTEXT_CALL(Paint());
}
void Context_PaintWithAlpha(CScriptContext* self, double alpha) {
  OMBER_CONTEXT_CALL(PaintWithAlpha(alpha));
}
void Context_PaintWithMask(CScriptContext* self) {
  OMBER_CONTEXT_CALL(PaintWithMask());
}
void Context_StrokePath(CScriptContext* self) {
  OMBER_CONTEXT_CALL(StrokePath());
}
void Context_FillPath(CScriptContext* self) {
  OMBER_CONTEXT_CALL(FillPath());
}
void Context_ClipWithPath(CScriptContext* self) {
  OMBER_CONTEXT_CALL(ClipWithPath());
}
// Charged like Path_Text, with the hold kept until the text is written.
void Context_WriteText(CScriptContext* self, std::string const& text) {
  AngelScriptEngine::CScriptHeap::CHold layout;
  if (!ChargeLayout(layout, text)) return;
  OMBER_CONTEXT_CALL(WriteText(text.c_str()));
}
void Context_SaveState(CScriptContext* self) {
  OMBER_CONTEXT_CALL(SaveState());
}
void Context_RestoreState(CScriptContext* self) {
  OMBER_CONTEXT_CALL(RestoreState());
}

#undef OMBER_CONTEXT_CALL

// The engine calls this while it is being destroyed, through the callback set in
// SetGraphicsFileAccess. Deleting an empty slot is harmless, as delete ignores null.
void FreeFileAccess(asIScriptEngine* engine) {
  delete static_cast<CEngineFiles*>(engine->GetUserData(kFileAccessUserData));
}

// Registration of one form or the other: natively, functions take the object first; in the
// generic form the same functions run through GenericCalls.
class CRegistrar {
 public:
  // The calling form is read once, so types, behaviours and methods registered through one
  // registrar all use the same form.
  explicit CRegistrar(asIScriptEngine* engine) : engine_(engine), generic_(UseGenericCalls()) {}

  // The function is a template argument because a generic call carries only the call record: each
  // function needs its own wrapper with the target built in. The C++ parameters are deduced from
  // it, but the script declaration is plain text and must be kept in step by hand.
  template <auto F>
  void Global(char const* declaration) const {
    if (generic_)
      engine_->RegisterGlobalFunction(declaration, asFUNCTION(GenericCall<F>), asCALL_GENERIC);
    else
      engine_->RegisterGlobalFunction(declaration, asFUNCTION(F), asCALL_CDECL);
  }
  // Functions bound this way must take the object pointer as their first parameter, and the script
  // declaration leaves that parameter out.
  template <auto F>
  void Method(char const* type, char const* declaration) const {
    if (generic_)
      engine_->RegisterObjectMethod(type, declaration, asFUNCTION(GenericObjFirst<F>), asCALL_GENERIC);
    else
      engine_->RegisterObjectMethod(type, declaration, asFUNCTION(F), asCALL_CDECL_OBJFIRST);
  }
  // The type is registered first because its behaviours refer to it by name. No factory is added,
  // so scripts receive these objects only from functions and accessors.
  template <auto AddRef, auto Release>
  void Counted(char const* type) const {
    engine_->RegisterObjectType(type, 0, asOBJ_REF);
    Behaviour<AddRef>(type, asBEHAVE_ADDREF);
    Behaviour<Release>(type, asBEHAVE_RELEASE);
  }

 private:
  template <auto F>
  void Behaviour(char const* type, asEBehaviours behaviour) const {
    if (generic_)
      engine_->RegisterObjectBehaviour(type, behaviour, "void f()", asFUNCTION(GenericObjFirst<F>),
                                       asCALL_GENERIC);
    else
      engine_->RegisterObjectBehaviour(type, behaviour, "void f()", asFUNCTION(F), asCALL_CDECL_OBJFIRST);
  }

  asIScriptEngine* engine_;
  bool generic_;
};

// The numbers come from the C++ enumerators and only the names are repeated, so a changed value
// follows by itself while a new enumerator needs a new entry here. Method declarations below use
// these names as default arguments, so the enums are registered first.
void RegisterEnums(asIScriptEngine* engine) {
  struct Value {
    char const* name;
    int value;
  };
  auto enumeration = [engine](char const* type, std::initializer_list<Value> values) {
    engine->RegisterEnum(type);
    for (Value const& v : values) engine->RegisterEnumValue(type, v.name, v.value);
  };
  enumeration("PatternExtend", {{"kExtendNone", G::kExtendNone},
                                {"kExtendRepeat", G::kExtendRepeat},
                                {"kExtendReflect", G::kExtendReflect},
                                {"kExtendPad", G::kExtendPad}});
  enumeration("PatternFilter", {{"kFilterFast", G::kFilterFast},
                                {"kFilterGood", G::kFilterGood},
                                {"kFilterBest", G::kFilterBest},
                                {"kFilterNearest", G::kFilterNearest},
                                {"kFilterBilinear", G::kFilterBilinear},
                                {"kFilterGaussian", G::kFilterGaussian}});
  enumeration("FontSlant",
              {{"kFontSlantNormal", G::kFontSlantNormal}, {"kFontSlantItalic", G::kFontSlantItalic}});
  enumeration("FontWeight",
              {{"kFontWeightNormal", G::kFontWeightNormal}, {"kFontWeightBold", G::kFontWeightBold}});
  enumeration("TextExtentMode", {{"kTextBoundaries", G::kTextBoundaries},
                                 {"kTextAsTypographicLine", G::kTextAsTypographicLine}});
  enumeration(
      "EPixelFormat",
      {{"k8Bits", G::IBitmap::k8Bits}, {"k24Bits", G::IBitmap::k24Bits}, {"k32Bits", G::IBitmap::k32Bits}});
  enumeration("BlendMode", {{"kDrawOpOver", G::kDrawOpOver},
                            {"kDrawOpXor", G::kDrawOpXor},
                            {"kDrawOpAdd", G::kDrawOpAdd},
                            {"kDrawOpMultiply", G::kDrawOpMultiply},
                            {"kDrawOpDifference", G::kDrawOpDifference}});
}

void RegisterValueTypes(asIScriptEngine* engine) {
  using XY = Omber::Geometry::XYPair<double>;
  using Rect = Omber::Geometry::Rectangle<double>;
  // As a POD value type it is copied by the engine byte for byte, with no constructor or
  // destructor run. The ALLFLOATS flag tells a native call how the value travels in registers; it
  // holds only while the struct has nothing but floating point members.
  engine->RegisterObjectType("XYCoordinates", sizeof(XY),
                             asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS | asOBJ_APP_CLASS_ALLFLOATS);
  engine->RegisterObjectProperty("XYCoordinates", "double x", offsetof(XY, x));
  engine->RegisterObjectProperty("XYCoordinates", "double y", offsetof(XY, y));
  // XYCoordinates has to exist by now because both properties are of that type. The offsets are
  // taken from the C++ struct, so reordering its members needs no change here.
  engine->RegisterObjectType("Rectangle", sizeof(Rect), asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS);
  engine->RegisterObjectProperty("Rectangle", "XYCoordinates origin", offsetof(Rect, origin));
  engine->RegisterObjectProperty("Rectangle", "XYCoordinates size", offsetof(Rect, size));
}

}  // namespace

// May be called again for the same engine. The new record is built first, then swapped in, and
// SetUserData hands back the old one (null the first time) for deletion. The swap must not happen
// while a file function of this engine is running, as that function uses the old record by plain
// pointer.
void SetGraphicsFileAccess(asIScriptEngine* engine, CScriptFileAccess const& access) {
  if (engine == nullptr) return;
  auto* copy = new CEngineFiles(access);
  delete static_cast<CEngineFiles*>(engine->SetUserData(copy, kFileAccessUserData));
  // Tied to the same slot, so the last record is freed together with the engine.
  engine->SetEngineUserDataCleanupCallback(FreeFileAccess, kFileAccessUserData);
}

// Asks the same confinement that LoadImageFile goes through, without decoding anything. The reason
// for a refusal is dropped, and an engine without a record answers false.
bool IsGraphicsFileReadable(asIScriptEngine* engine, std::string const& path) {
  CEngineFiles const* files = GetFileAccess(engine);
  std::string why;
  return files != nullptr && files->read->GetConfinement().MayRead(path.c_str(), why);
}

// Tests by opening the folder that would hold the file, which needs no file to exist and creates
// none. The opened folder is a temporary and goes at the end of the statement.
bool IsGraphicsFileWritable(asIScriptEngine* engine, std::string const& path) {
  CEngineFiles const* files = GetFileAccess(engine);
  std::string why;
  std::string name;
  return files != nullptr && files->write->GetConfinement().OpenParent(path.c_str(), name, why).IsOpen();
}

// Must run once the engine exists and before scripts that use these names are compiled. The
// namespace is switched for the whole registration, so the declarations can name their types
// without a prefix.
void RegisterGraphics(asIScriptEngine* engine) {
  if (engine == nullptr) return;
  // Held as a copy, since the engine's own text may change with the switch below.
  std::string const previous = engine->GetDefaultNamespace();
  engine->SetDefaultNamespace("Om::Graphics");
  RegisterEnums(engine);
  RegisterValueTypes(engine);
  CRegistrar const r(engine);

  r.Counted<Bitmap_AddRef, Bitmap_Release>("Bitmap");
  // The get_ and set_ prefixes are the form AngelScript can offer to scripts as properties, so
  // these names should not be tidied into plain method names.
  r.Method<Bitmap_GetWidth>("Bitmap", "int get_width()const");
  r.Method<Bitmap_GetHeight>("Bitmap", "int get_height()const");
  r.Global<LoadImageFile>("Bitmap@ LoadImageFile(const string& filePath)");
  r.Global<SaveImageFile>("bool SaveImageFile(const Bitmap& bmp,const string& filePath)");
  // The default argument exists in the script declaration alone; the C++ function receives all
  // three values on each call.
  r.Global<CreateBitmap>(
      "Bitmap@  CreateBitmap(int width,int height,EPixelFormat format=Om::Graphics::k32Bits)");

  // The facets are counted with their context (see CScriptFacet).
  r.Counted<Facet_AddRef, Facet_Release>("DrawSettings");
  r.Method<Settings_SetLineWidth>("DrawSettings", "void set_lineWidth(double x)");
  r.Method<Settings_SetBlendMode>("DrawSettings", "void set_blendMode(BlendMode x)");

  r.Counted<Facet_AddRef, Facet_Release>("DrawPath");
  r.Method<Path_MoveTo>("DrawPath", "void MoveTo(double x,double y)");
  r.Method<Path_RelMoveTo>("DrawPath", "void RelMoveTo(double dx,double dy)");
  r.Method<Path_LineTo>("DrawPath", "void LineTo(double x,double y)");
  r.Method<Path_CurveTo>("DrawPath",
                         "void CurveTo(double x1,double y1,double x2, double y2,double x3, double y3)");
  r.Method<Path_RelLineTo>("DrawPath", "void RelLineTo(double x,double y)");
  r.Method<Path_RelCurveTo>("DrawPath",
                            "void RelCurveTo(double x1,double y1,double x2, double y2,double x3, double y3)");
  r.Method<Path_Arc>("DrawPath", "void Arc(double xc,double yc,double radius, double angle1,double angle2)");
  r.Method<Path_ArcNegative>(
      "DrawPath", "void ArcNegative(double xc,double yc,double radius, double angle1,double angle2)");
  r.Method<Path_Rectangle>("DrawPath", "void Rectangle(double x1,double y1,double w, double h)");
  r.Method<Path_Text>("DrawPath", "void Text(const string&)");
  r.Method<Path_NewSubPath>("DrawPath", "void NewSubPath()");
  r.Method<Path_Close>("DrawPath", "void Close()");
  r.Method<Path_Clear>("DrawPath", "void Clear()");

  r.Counted<Facet_AddRef, Facet_Release>("DrawTransform");
  r.Method<Transform_Translate>("DrawTransform", "void Translate(double x,double y)");
  r.Method<Transform_Scale>("DrawTransform", "void Scale(double sx,double sy)");
  r.Method<Transform_Rotate>("DrawTransform", "void Rotate(double x)");

  // Both script types sit on CScriptPattern and share these methods. They stay separate types so
  // that the colour stop methods below can be given to gradients only. No cast between the two is
  // registered.
  for (char const* type : {"DrawPattern", "GradientDrawPattern"}) {
    r.Counted<Pattern_AddRef, Pattern_Release>(type);
    r.Method<Pattern_SelectAsSource>(type, "void SelectAsSource()");
    r.Method<Pattern_SelectAsMask>(type, "void SelectAsMask()");
    r.Method<Pattern_SetExtend>(type, "void SetExtend(PatternExtend ext)");
    r.Method<Pattern_SetFilter>(type, "void SetFilter(PatternFilter filter)");
  }
  r.Method<Gradient_AddColorStopRGB>("GradientDrawPattern",
                                     "void AddColorStopRGB(double offset,double r,double g,double b)");
  r.Method<Gradient_AddColorStopRGBA>(
      "GradientDrawPattern", "void AddColorStopRGBA(double offset,double r,double g,double b,double a)");

  // This one type serves both the source and the mask facet; Select tells them apart when a call
  // arrives.
  r.Counted<Facet_AddRef, Facet_Release>("DrawPatternSelect");
  r.Method<Select_SetRGB>("DrawPatternSelect", "void SetRGB(double r,double g,double b)");
  r.Method<Select_SetRGBA>("DrawPatternSelect", "void SetRGBA(double r,double g,double b,double a)");
  r.Method<Select_SetBitmap>("DrawPatternSelect",
                             "void SetBitmap(const Bitmap& bmp,double x=0, double y=0,"
                             "PatternExtend ext=Om::Graphics::kExtendNone,"
                             "PatternFilter filter=Om::Graphics::kFilterBilinear)");

  // The factories return handles whose first reference belongs to the script. Both pattern types
  // had to be registered before this point.
  r.Counted<Facet_AddRef, Facet_Release>("DrawPatternFactory");
  r.Method<Factory_NewRGB>("DrawPatternFactory", "DrawPattern@ NewRGB(double r,double g,double b)");
  r.Method<Factory_NewRGBA>("DrawPatternFactory",
                            "DrawPattern@ NewRGBA(double r,double g,double b,double a)");
  r.Method<Factory_NewLinearGradient>(
      "DrawPatternFactory",
      "GradientDrawPattern@ NewLinearGradient(double x0,double y0,double x1,double y1)");
  // Arguments are matched by position, so the names radius1 and radius2 here stand for radius0 and
  // radius1 of the C++ function.
  r.Method<Factory_NewRadialGradient>("DrawPatternFactory",
                                      "GradientDrawPattern@ NewRadialGradient(double cx0,double cy0,double "
                                      "radius1,double cx1,double cy1,double radius2)");

  r.Counted<Facet_AddRef, Facet_Release>("DrawFont");
  r.Method<Font_SelectFontFace>("DrawFont",
                                "void SelectFontFace(const string& family, "
                                "FontSlant slant=Om::Graphics::kFontSlantNormal, "
                                "FontWeight weight=Om::Graphics::kFontWeightNormal)");
  r.Method<Font_SetFontSize>("DrawFont", "void SetFontSize(double size)");
  r.Method<Font_GetTextSize>("DrawFont",
                             "XYCoordinates GetTextSize(const string& text,TextExtentMode "
                             "mode=Om::Graphics::kTextAsTypographicLine)");
  r.Method<Font_GetTextExtents>("DrawFont",
                                "Rectangle GetTextExtents(const string& text,TextExtentMode "
                                "mode=Om::Graphics::kTextAsTypographicLine)");

  // The context comes after the facet types because its accessors return references to them.
  r.Counted<Context_AddRef, Context_Release>("Context");
  r.Method<Context_Settings>("Context", "DrawSettings& get_settings()");
  r.Method<Context_Path>("Context", "DrawPath& get_path()");
  r.Method<Context_Source>("Context", "DrawPatternSelect& get_source()");
  r.Method<Context_Mask>("Context", "DrawPatternSelect& get_mask()");
  r.Method<Context_Transform>("Context", "DrawTransform& get_transform()");
  r.Method<Context_Font>("Context", "DrawFont& get_font()");
  r.Method<Context_Patterns>("Context", "DrawPatternFactory& get_patterns()");
  r.Method<Context_Paint>("Context", "void Paint()");
  r.Method<Context_PaintWithAlpha>("Context", "void PaintWithAlpha(double alpha)");
  r.Method<Context_PaintWithMask>("Context", "void PaintWithMask()");
  r.Method<Context_StrokePath>("Context", "void StrokePath()");
  r.Method<Context_FillPath>("Context", "void FillPath()");
  r.Method<Context_ClipWithPath>("Context", "void ClipWithPath()");
  r.Method<Context_SaveState>("Context", "void SaveState()");
  r.Method<Context_RestoreState>("Context", "void RestoreState()");
  r.Method<Context_WriteText>("Context", "void WriteText(const string&)");

  // This is a Bitmap method, yet it is registered down here because its declaration names Context,
  // which did not exist when Bitmap was set up.
  r.Method<Bitmap_BuildContext>("Bitmap", "Context@ BuildContext()");
  r.Global<GetWrappedCurrentContext>("Context@ GetCurrentContext()");
  // Puts the caller's namespace back, so that what is registered next does not end up in
  // Om::Graphics.
  engine->SetDefaultNamespace(previous.c_str());
}

}  // namespace Omber::AppEngineAngelScript

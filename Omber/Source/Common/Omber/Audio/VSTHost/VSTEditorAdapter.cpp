#include <Omber/Audio/PluginHost/HostingFlavour.h>
#include <Omber/Audio/VSTHost/VSTEditorAdapter.h>

#include <Platform/AppKit/NSView.h>
#include <Platform/objc/runtime.h>

#include <cstdint>

namespace Omber::Audio::VSTHost {
namespace {

// What a plug-in says of its editor's size is taken only within this range.
constexpr int kMaxEditorSide = 16384;

bool IsEditorSize(int width, int height) {
  return width >= 1 && width <= kMaxEditorSide && height >= 1 && height <= kMaxEditorSide;
}

// The reply of a plug-in that takes a view (not a Carbon window) as its parent.
constexpr VstIntPtr kCockosViewReply = static_cast<VstIntPtr>(0xbeef0000);

// Objects the view calls autorelease go when the call ends.
class CAutoreleaseScope {
 public:
  CAutoreleaseScope() : pool_(objc_autoreleasePoolPush()) {}
  ~CAutoreleaseScope() { objc_autoreleasePoolPop(pool_); }
  CAutoreleaseScope(const CAutoreleaseScope&) = delete;
  CAutoreleaseScope& operator=(const CAutoreleaseScope&) = delete;

 private:
  void* pool_;
};

}  // namespace

CVSTEditorAdapter::CVSTEditorAdapter(AEffect& effect) : effect_(&effect) {}

CVSTEditorAdapter::~CVSTEditorAdapter() {
  Close();
}

void CVSTEditorAdapter::StoreSize(Core::C2DSize size) {
  if (size.GetWidth() == size_.GetWidth() && size.GetHeight() == size_.GetHeight()) return;
  size_ = size;
  sizeChanged_.Notify();
}

void CVSTEditorAdapter::SetSize(int width, int height) {
  if (IsEditorSize(width, height)) StoreSize({width, height});
}

void CVSTEditorAdapter::UpdateSizeFromRect() {
  ERect* rect = nullptr;
  Dispatch(effEditGetRect, 0, 0, &rect);
  if (rect) SetSize(rect->right - rect->left, rect->bottom - rect->top);
}

bool CVSTEditorAdapter::Open(void* parent) {
  CAutoreleaseScope pool;
  Close();
  auto* view = static_cast<objc_object*>(parent);
  // Without a native window to live in (off-screen, no display) the editor
  // is not opened at all: nothing of the plug-in's editor runs.
  const unsigned long window = pf::appkit::GetEmbedWindowID(view);
  if (window == 0) return false;
  UpdateSizeFromRect();
  parentView_ = view;
  // The query tells a Carbon editor from a view-taking one where a host has
  // Carbon windows; both get the embedded X window here.
  if (PluginHost::HasCarbonEditorPath())
    (void)(Dispatch(effCanDo, 0, 0, const_cast<char*>("hasCockosViewAsConfig")) == kCockosViewReply);
  {
    std::unique_ptr<PluginHost::CCrashJournalEntry> entry;
    if (journal_) entry = std::make_unique<PluginHost::CCrashJournalEntry>(*journal_);
    Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)));
  }
  UpdateSizeFromRect();
  return true;
}

void CVSTEditorAdapter::Close() {
  CAutoreleaseScope pool;
  if (parentView_) {
    // One idle first: an editor that draws on a thread of its own (the LSP
    // plug-ins) may still be building its window when it is asked to close,
    // and its close then frees the drawing surfaces under that thread. The
    // idle runs the editor's pending work on this thread and leaves it settled.
    Dispatch(effEditIdle, 0, 0, nullptr);
    Dispatch(effEditClose, 0, 0, nullptr);
    parentView_ = nullptr;
  }
  StoreSize({0, 0});
}

void CVSTEditorAdapter::OnIdle() {
  Dispatch(effIdle, 0, 0, nullptr);
  Dispatch(effEditIdle, 0, 0, nullptr);
  if (resizeInIdle_) UpdateSizeFromRect();
}

}  // namespace Omber::Audio::VSTHost

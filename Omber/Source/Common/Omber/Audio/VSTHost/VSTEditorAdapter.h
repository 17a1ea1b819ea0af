#pragma once
// CVSTEditorAdapter: a hosted VST 2 plug-in's own editor inside one of our
// views, over the VST 2 editor opcodes. On Linux the plug-in's editor window
// is parented to the view's embedded X window (pf::appkit::GetEmbedWindowID),
// handed over as effEditOpen's pointer.
//
// The size follows the plug-in: effEditGetRect when opening, and in every
// OnIdle until the plug-in shows that it sizes its window itself (it asks
// whether the host can do "sizeWindow", or sends audioMasterSizeWindow); from
// then on only its audioMasterSizeWindow requests change the size. Sizes
// outside 1 to 16384 pixels a side are ignored. Every change notifies the
// size-changed event once; Close makes the size 0 by 0.
//
// Hosts whose flavour has the Carbon editor path ask the plug-in
// "hasCockosViewAsConfig" before opening; here both answers open the editor in
// the embedded window (X11 has no Carbon windows to give).
//
// Threads: main thread only (the plug-in's editor requests arrive there too).

#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/PluginHost/CrashJournal.h>
#include <Omber/Audio/VSTHost/VSTPluginAdapter.h>
#include <Omber/Core/2DGeometry.h>
#include <Omber/Core/EventProvider.h>

#include <Platform/SDK/VST2/VSTInterface.h>

#include <memory>

struct objc_object;

namespace Omber::Audio::VSTHost {

class CVSTEditorAdapter : public virtual Plugin::IPluginEditor, public IVSTEditorSizing {
 public:
  explicit CVSTEditorAdapter(AEffect& effect);
  CVSTEditorAdapter(const CVSTEditorAdapter&) = delete;
  CVSTEditorAdapter& operator=(const CVSTEditorAdapter&) = delete;
  // Closes an open editor.
  ~CVSTEditorAdapter() override;

  // The editor factory the plug-in adapter uses by default.
  static Plugin::IPluginEditor* Build(AEffect& effect) { return new CVSTEditorAdapter(effect); }

  Core::C2DSize GetSize() const override { return size_; }
  Core::IEventProvider& GetSizeChangedEvent() override { return sizeChanged_; }
  // `parent` is the NSView to open in. An open editor is closed first. False,
  // with nothing of the editor run, when the view has no embedded window (no
  // view, or off-screen); otherwise true: a plug-in that fails to open simply
  // shows nothing.
  bool Open(void* parent) override;
  // effEditClose when open, then the size becomes 0 by 0.
  void Close() override;
  // VST 2 editors take no scale factor.
  void SetContentScaleFactor(double) override {}
  // effIdle, effEditIdle, then effEditGetRect while resizing in idle.
  void OnIdle() override;

  void DisableResizeInIdle(bool disable) override { resizeInIdle_ = !disable; }
  void SetSize(int width, int height) override;
  bool IsOpen() const { return parentView_ != nullptr; }
  // The crash journal's record of the plug-in: effEditOpen runs under it
  // (operation "editor"). Without one, opening is not journalled.
  void SetJournalRecord(const PluginHost::CrashRecord& record) {
    journal_ = std::make_unique<PluginHost::CrashRecord>(record);
  }

 private:
  // The plug-in's rectangle into the size, when it gives one.
  void UpdateSizeFromRect();
  void StoreSize(Core::C2DSize size);
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, 0);
  }

  bool resizeInIdle_ = true;
  AEffect* effect_;
  Core::CEventProvider sizeChanged_;
  Core::C2DSize size_{0, 0};
  objc_object* parentView_ = nullptr;
  std::unique_ptr<PluginHost::CrashRecord> journal_;
};

}  // namespace Omber::Audio::VSTHost

#pragma once
// Access to our VST 2 test plug-in from a test: its control block (set before
// an adapter is built, read after) and its call log.

#include <Omber/Audio/PluginHost/HostedBundles.h>
#include <Omber/System/Module.h>

#include <Platform/TestPlugins/vst2/TestVst2Control.h>

#include <gtest/gtest.h>

#include <vector>

namespace Omber::Audio::VSTHost::Testing {

class CTestVst2 {
 public:
  CTestVst2() {
    bundle_ = PluginHost::HostedBundles::Load(kPath);
    auto control = reinterpret_cast<PfTestVst2ControlProc>(
        bundle_ ? System::Module::LoadBundleSymbol(bundle_, "PfTestVst2Control") : nullptr);
    control_ = control ? control() : nullptr;
    if (!control_) ADD_FAILURE() << "the test plug-in does not load: " << kPath;
  }
  ~CTestVst2() { PluginHost::HostedBundles::Unload(bundle_); }
  CTestVst2(const CTestVst2&) = delete;
  CTestVst2& operator=(const CTestVst2&) = delete;

  static constexpr const char* kPath = OMBER_TEST_VST2_PLUGIN;

  PfTestVst2ControlBlock& operator*() { return *control_; }
  PfTestVst2ControlBlock* operator->() { return control_; }

  void ClearLog() { control_->callCount.store(0); }
  // The logged calls of one kind, in order.
  std::vector<PfTestVst2Call> Calls(VstInt32 opcode) const {
    std::vector<PfTestVst2Call> calls;
    int count = control_->callCount.load();
    for (int i = 0; i < count; ++i)
      if (control_->calls[i].opcode == opcode) calls.push_back(control_->calls[i]);
    return calls;
  }
  std::vector<PfTestVst2Call> AllCalls() const {
    return std::vector<PfTestVst2Call>(control_->calls, control_->calls + control_->callCount.load());
  }

 private:
  CFBundleRef bundle_ = nullptr;
  PfTestVst2ControlBlock* control_ = nullptr;
};

}  // namespace Omber::Audio::VSTHost::Testing

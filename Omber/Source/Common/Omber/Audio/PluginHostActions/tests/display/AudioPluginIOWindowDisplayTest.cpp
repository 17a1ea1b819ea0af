// The audio I/O window on the X server (the test command starts Xvfb), over a
// slot holding our VST 2 test plug-in with 4 inputs: it shows as a modal
// dialog (its picture is written beside the test binary), a click on "Ok"
// after a change applies the map in one step, and the Esc key typed on the
// keyboard cancels.

#include <Omber/Audio/PluginHost/HostedBundles.h>
#include <Omber/Audio/PluginHostActions/AudioPluginIOWindow.h>
#include <Omber/Audio/PluginHostActions/tests/support/SlotBench.h>
#include <Omber/DataModel/GUIWidgets/SysParamControls.h>
#include <Omber/System/Module.h>

#include <Omber/Audio/PluginHostActions/tests/support/WindowSnapshot.h>
#include <Platform/AppKit/Backends/Gtk/tests/support/GtkDisplayTest.h>
#include <Platform/TestPlugins/vst2/TestVst2Control.h>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <functional>
#include <string>

namespace Omber::Audio::PluginHost {
namespace {

using Testing::CBench;

class AudioPluginIOWindowDisplay : public pf::gtktest::CGtkDisplayTest {};

// Chooses the item as the list's own handler hears of a user's choice.
void Choose(DataModel::GUIWidgets::CGUISysParamDropDownList& list, int item) {
  list.SetSelectedItem(item);
  GUI::IDropDownListEventsHandler& handler = list.GetDropDownListEventsHandler();
  handler.OnBeginSelectionChange();
  handler.OnSelectionChanged(item);
  handler.OnEndSelectionChange();
}

TEST_F(AudioPluginIOWindowDisplay, ShownModallyOkClickedAppliesAndEscCancels) {
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  bench.window.Show(true);
  CFBundleRef bundle = HostedBundles::Load(OMBER_TEST_VST2_PLUGIN);
  auto control = reinterpret_cast<PfTestVst2ControlProc>(
      bundle != nullptr ? System::Module::LoadBundleSymbol(bundle, "PfTestVst2Control") : nullptr);
  ASSERT_NE(control, nullptr);
  control()->numInputs = 4;
  // With an editor of its own, so that the load opens it rather than a box
  // saying that the plug-in has none, which would wait for an answer.
  control()->flags = effFlagsHasEditor;
  bench.params["dsp.connected_inputs_count"]->SetValue(4.0);
  bench.Action().LoadPluginFile(OMBER_TEST_VST2_PLUGIN);
  ASSERT_EQ(bench.Param("loaded"), 1.0);
  auto slotMap = [&bench]() -> const DSP::CProcessorIOMap& {
    return dynamic_cast<const IAudioPluginPropertyValue&>(bench.slot->GetValue()).GetAudioIOMap();
  };

  struct Case {
    bool ok;
    int steps;
  };
  for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
    SCOPED_TRACE(c.ok ? "Ok" : "Esc");
    const int steps = bench.undoSteps;
    bool shown = false;
    bench.window.GetThreadInvoker().InvokeLater(
        *new Testing::CIOWindowAnswer(
            bench.Action(),
            [&](CAudioPluginIOWindow& window) {
              const unsigned long xid = xWindowOf_(window.GetOSRef());
              shown = RunUntil([&] { return Viewable(xid); });
              if (!shown) return window.Destroy();
              Choose(*window.GetInputsCountList(), 3);
              RunUntil([&] { return window.IsInputRowDisplayed(1); });
              // The rows shown grow the window: the X server follows.
              const Core::C2DSize size = window.GetContentWidget()->GetSize();
              EXPECT_TRUE(RunUntil([&] {
                XWindowAttributes attributes{};
                XGetWindowAttributes(display_, xid, &attributes);
                return attributes.width == size.width && attributes.height == size.height;
              }));
              if (c.ok) {
                EXPECT_TRUE(Testing::WriteWindowPng(display_, xid, OMBER_SNAPSHOT_DIR "/audio-io.png"));
                const Core::C2DPoint at = window.GetOkButton().GetPosition();
                const Core::C2DSize button = window.GetOkButton().GetSize();
                Click(xid, at.x + button.width / 2, at.y + button.height / 2);
              } else {
                // The keys go to the window under the pointer.
                MoveTo(OnScreen(xid, 5, 5));
                Key(XK_Escape, true);
                Key(XK_Escape, false);
              }
              // Nothing else closes it: the test ends either way.
              if (!RunUntil([&] { return window.GetOSRef() == nullptr; })) window.Destroy();
            }),
        Core::kOwned);
    bench.Action().EditAudioIOMap();
    EXPECT_TRUE(shown);
    EXPECT_EQ(bench.undoSteps - steps, c.steps);
    EXPECT_EQ(slotMap().GetInputsCount(), c.ok ? 2 : -1);
  }
  bench.Action().UnloadPlugin();
  control()->numInputs = 2;
  control()->flags = 0;
  HostedBundles::Unload(bundle);
}

}  // namespace
}  // namespace Omber::Audio::PluginHost

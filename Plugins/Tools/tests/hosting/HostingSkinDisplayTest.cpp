// The example project's hosting skin (Skins/hosting.xml) as the editor of a plug-in instance on
// the X server (the test command starts Xvfb), walked as a user does: a click on the slot's name
// (XTest) opens the slot menu, a click on "Load VST..." or "Load VST3..." opens the GTK file
// chooser, where a Debian plug-in is selected (the chooser's own selection call, as a click on
// its row makes it) and "Open" is clicked through the X server; the slot shows the plug-in's
// name and opens its editor window, which the window manager's close message closes; one click
// on the skin's "Editor" switch shows the editor again and the next hides it; the slot's
// impulse-response capture (run, as nothing in a skin starts it, through the slot
// action's capture) writes its file; a click on "No Plug-in" in the menu empties the slot. The
// editor runs over a test filter with the example's parameters (the script is not what is tested).
// The plug-ins: a DPF VST 2 plug-in, an LSP one (whose editor draws on a thread of its own and is
// closed at once after it opened) and a VST3 bundle.

#include <Omber/AppEngine/SkinModel/CustomActionWrapper.h>
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Omber/Audio/PluginGUI/AudioPluginSkinGUI.h>
#include <Omber/Audio/PluginHostActions/CapturePluginAsImpulseAction.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/PluginHostActions/PluginEditorWindow.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/AppKit/Backends/Gtk/tests/support/GtkDisplayTest.h>
#include <Platform/objc/message.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Omber::Audio::Plugin {
namespace {

namespace fs = std::filesystem;

// Runs `steps` in order, one try per 10 ms in every mode of the main run loop (the menu's
// tracking and the panel's modal run included); each step answers true when it is done. After
// 15 s it gives up: `giveUp` runs once (it ends a menu or dialog left waiting, so that a failing
// walk fails instead of waiting for ever).
class CStepper {
 public:
  CStepper(std::vector<std::function<bool()>> steps, std::function<void()> giveUp)
      : steps_(std::move(steps)),
        giveUp_(std::move(giveUp)),
        deadline_(std::chrono::steady_clock::now() + std::chrono::seconds(15)) {
    CFRunLoopTimerContext context = {0, this, nullptr, nullptr, nullptr};
    timer_ = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent(), 0.01, 0, 0, Fire, &context);
    CFRunLoopAddTimer(CFRunLoopGetMain(), timer_, kCFRunLoopCommonModes);
  }
  ~CStepper() {
    CFRunLoopTimerInvalidate(timer_);
    CFRelease(timer_);
  }
  bool Done() const { return next_ == steps_.size(); }
  size_t Next() const { return next_; }
  bool GaveUp() const { return gaveUp_; }

 private:
  static void Fire(CFRunLoopTimerRef, void* info) {
    auto* self = static_cast<CStepper*>(info);
    if (self->Done() || self->gaveUp_) return;
    if (self->steps_[self->next_]()) {
      ++self->next_;
    } else if (std::chrono::steady_clock::now() > self->deadline_) {
      self->gaveUp_ = true;
      self->giveUp_();
    }
  }
  std::vector<std::function<bool()>> steps_;
  std::function<void()> giveUp_;
  std::chrono::steady_clock::time_point deadline_;
  size_t next_ = 0;
  bool gaveUp_ = false;
  CFRunLoopTimerRef timer_ = nullptr;
};

// Every widget under `widget`, internal children included.
void ForEachWidget(GtkWidget* widget, const std::function<void(GtkWidget*)>& visit) {
  visit(widget);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
          ForEachWidget(child, *static_cast<const std::function<void(GtkWidget*)>*>(data));
        },
        const_cast<void*>(static_cast<const void*>(&visit)));
}

GtkWidget* FindMapped(const std::function<bool(GtkWidget*)>& match) {
  GtkWidget* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l && !found; l = l->next)
    ForEachWidget(GTK_WIDGET(l->data), [&](GtkWidget* widget) {
      if (!found && gtk_widget_get_mapped(widget) && match(widget)) found = widget;
    });
  g_list_free(toplevels);
  return found;
}

GtkWidget* MenuItemLabelled(const std::string& label) {
  return FindMapped([&](GtkWidget* widget) {
    if (!GTK_IS_MENU_ITEM(widget)) return false;
    const gchar* text = gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
    return text && label == text;
  });
}

GtkFileChooser* Chooser() {
  GtkWidget* found = FindMapped([](GtkWidget* widget) { return GTK_IS_FILE_CHOOSER_DIALOG(widget); });
  return found ? GTK_FILE_CHOOSER(found) : nullptr;
}

// Dismisses a menu or cancels a file chooser that is shown.
void DismissWhatIsShown() {
  if (GtkWidget* menu = FindMapped([](GtkWidget* widget) { return GTK_IS_MENU(widget); }))
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
  if (GtkFileChooser* chooser = Chooser()) gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
}

bool IsWav(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return bytes.size() > 44 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0;
}

// Keeps the skin's loading reports (and writes them out, so that a skin that fails to load, whose
// "Could not load skin" box then waits for an answer, shows why).
class CSkinReports : public AppEngine::SkinUtils::IMessageBoxPresenter {
 public:
  CSkinReports() { AppEngine::SkinUtils::SetMessageBoxPresenter(this); }
  ~CSkinReports() override { AppEngine::SkinUtils::SetMessageBoxPresenter(nullptr); }
  void Show(AppEngine::SkinUtils::EReportKind, const char* title, const char* text, objc_object*) override {
    const std::string report =
        std::string(title != nullptr ? title : "") + ": " + (text != nullptr ? text : "");
    std::fprintf(stderr, "skin report: %s\n", report.c_str());
    reports.push_back(report);
  }
  std::vector<std::string> reports;
};

// The example filter's parameters, in its order (Cutoff, Resonance, Gain, Mode; the output Level),
// over the gain test filter: the skin's knobs find their parameters.
class CExampleParamsFilter : public Testing::CGainFilter {
 public:
  CExampleParamsFilter() : Testing::CGainFilter(2, 0.0, false) {
    using DataModel::Objects::CParamInfo;
    using DataModel::Objects::kParamTypeReal;
    inputParams_.SetCount(4);
    inputParams_[0] = CParamInfo(kParamTypeReal, 20.0, 20000.0, 1000.0, "Cutoff");
    inputParams_[1] = CParamInfo(kParamTypeReal, 0.0, 100.0, 0.0, "Resonance");
    inputParams_[2] = CParamInfo(kParamTypeReal, -24.0, 24.0, 0.0, "Gain");
    inputParams_[3] = CParamInfo(kParamTypeReal, 0.0, 2.0, 0.0, "Mode");
  }
  DSP::IFilter* Clone() const override { return new CExampleParamsFilter(*this); }
};

struct CPlugin {
  const char* menuItem;
  const char* path;
  const char* name;
};

void PrintTo(const CPlugin& plugin, std::ostream* out) {
  *out << plugin.path;
}

class HostingSkinDisplay : public pf::gtktest::CGtkDisplayTest,
                           public ::testing::WithParamInterface<CPlugin> {
 protected:
  void SetUp() override {
    CGtkDisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Loads write the allowed folders and the crash journal, captures the documents folder:
    // all under a home of the test's own.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) {
      const char* value = std::getenv(name);
      savedEnvironment_.emplace_back(name,
                                     value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("HOME", home_.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_.Path() + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_.Path() + "/.config").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    // The example's hosting skin is the editor's factory skin.
    const fs::path skins = fs::path(settings_.GetFolder()) / "data" / "Skins";
    fs::create_directories(skins);
    for (const auto& entry : fs::directory_iterator(PLAYER_PROJECT "/Skins"))
      if (entry.path().extension() == ".png") fs::copy_file(entry.path(), skins / entry.path().filename());
    fs::copy(PLAYER_PROJECT "/Skins/include", skins / "include");
    fs::copy_file(PLAYER_PROJECT "/Skins/hosting.xml", skins / "default.xml");

    CAudioPluginData data;
    data.filter = new CExampleParamsFilter;
    editor_ = new CAudioPluginSkinGUI;
    data.editor = editor_;
    host_ = std::make_unique<Testing::CHostDriver>(data, "AU", &settings_);
    host_->Initialize(48000.0, 512, 2, 2);
    ASSERT_TRUE(window_.Create(static_cast<objc_object*>(nullptr)));
    ASSERT_TRUE(editor_->Open(window_.GetContentWidget()->GetOSRef()));
    window_.GetContentWidget()->SetSize(editor_->GetSkinWidget().GetSize());
    window_.Show(true);
    xid_ = xWindowOf_(window_.GetOSRef());
    ASSERT_TRUE(RunUntil([&] { return Viewable(xid_); }));
  }
  void TearDown() override {
    host_.reset();
    window_.Destroy();
    for (const auto& [name, value] : savedEnvironment_) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
    CGtkDisplayTest::TearDown();
  }

  bool Viewable(unsigned long xid) {
    XWindowAttributes attributes{};
    return xid != 0 && XGetWindowAttributes(display_, xid, &attributes) && attributes.map_state == IsViewable;
  }
  AppEngine::ISkinModel& Model() { return editor_->GetSkinWidget().GetSkinData().GetModel(); }
  template <class I>
  I* Find(const char* id) {
    Runtime::IDynamicObject* object = Model().GetObjects().FindObject(id);
    return object != nullptr ? static_cast<I*>(object->CastTo(Runtime::TTypeInfo<I>::id)) : nullptr;
  }
  std::string String(const char* id) {
    auto* string = Find<DataModel::IConstCaptureString>(id);
    return string != nullptr ? string->GetValue() : "(none)";
  }
  double Param(const char* id) {
    auto* param = Find<DataModel::IConstCaptureParam>(id);
    return param != nullptr ? param->GetValue() : -1.0;
  }
  // The slot action the skin declared as "slot.menu".
  PluginHost::CLoadAudioPluginAction* SlotAction() {
    auto* action = Find<DataModel::Objects::IConstAction>("slot.menu");
    auto* wrapper = dynamic_cast<AppEngine::CCustomActionWrapper*>(action);
    return wrapper != nullptr ? dynamic_cast<PluginHost::CLoadAudioPluginAction*>(wrapper->GetCustomAction())
                              : nullptr;
  }

  // A click of the left button through the X server at a point of the X window.
  void ClickAt(unsigned long xid, int x, int y) {
    int screenX = 0, screenY = 0;
    Window child = 0;
    XTranslateCoordinates(display_, xid, DefaultRootWindow(display_), x, y, &screenX, &screenY, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), screenX, screenY, 0);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
  }
  // The same in the middle of a GTK widget.
  void ClickOn(GtkWidget* widget) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(widget, toplevel, gtk_widget_get_allocated_width(widget) / 2,
                                     gtk_widget_get_allocated_height(widget) / 2, &x, &y);
    ClickAt(gdk_x11_window_get_xid(gtk_widget_get_window(toplevel)), x, y);
  }
  // The slot's name in the skin: the filter's 106 px strips with their 16 px margins, the slot's
  // row with its own 16 px margin, a 76 px label and 16 px before the 240 x 16 px name.
  // Clicks go to the skin once its window is the key window; a first click on the margin makes it
  // so, as on a desktop, when another window (the plug-in's editor) had the focus or the server
  // has not told yet.
  bool IsKey() { return objc::Send<BOOL>(window_.GetOSRef(), sel_registerName("isKeyWindow")) != NO; }
  bool ActivateTheSkinsWindow() {
    if (!RunUntil([&] { return IsKey(); }, 1)) ClickAt(xid_, 4, 4);
    return RunUntil([&] { return IsKey(); });
  }
  void ClickTheSlotsName() {
    ASSERT_TRUE(ActivateTheSkinsWindow());
    ClickAt(xid_, 16 + 76 + 16 + 120, 16 + 106 + 16 + 16 + 8);
  }
  // The editor switch right of the slot's name: 16 px after it, 60 x 16 px.
  void ClickTheEditorSwitch() {
    ASSERT_TRUE(ActivateTheSkinsWindow());
    ClickAt(xid_, 16 + 76 + 16 + 240 + 16 + 30, 16 + 106 + 16 + 16 + 8);
  }
  // A step that clicks the menu item once it shows, noting whether the menu offered Audio Units.
  std::function<bool()> ClickMenuItem(const std::string& label) {
    return [this, label] {
      GtkWidget* item = MenuItemLabelled(label);
      if (item == nullptr) return false;
      offeredAudioUnits_ = offeredAudioUnits_ || MenuItemLabelled("Load AU...") != nullptr;
      ClickOn(item);
      return true;
    };
  }
  bool offeredAudioUnits_ = false;

  CSkinReports skinReports_;
  std::vector<std::pair<const char*, std::optional<std::string>>> savedEnvironment_;
  System::Testing::CTempFolder home_;
  Testing::CTestSettings settings_;
  GUI::CFrameWindow window_;
  CAudioPluginSkinGUI* editor_ = nullptr;
  std::unique_ptr<Testing::CHostDriver> host_;
  unsigned long xid_ = 0;
};

TEST_P(HostingSkinDisplay, AUserLoadsAPluginSeesItsEditorCapturesItAndUnloadsIt) {
  const CPlugin plugin = GetParam();
  PluginHost::CLoadAudioPluginAction* action = SlotAction();
  ASSERT_NE(action, nullptr) << "the skin declares no slot action \"slot.menu\"";
  EXPECT_EQ(skinReports_.reports, std::vector<std::string>{}) << "the skin loads without a report";
  EXPECT_EQ(String("slot.name"), "No Plug-in");

  // The menu, "Load ...", the chooser: the plug-in selected, "Open" clicked.
  bool selected = false;
  CStepper load({ClickMenuItem(plugin.menuItem),
                 [&] {
                   GtkFileChooser* chooser = Chooser();
                   if (chooser == nullptr) return false;
                   if (!selected) selected = gtk_file_chooser_select_filename(chooser, plugin.path);
                   gchar* now = gtk_file_chooser_get_filename(chooser);
                   const bool ready = now != nullptr && std::string(now) == plugin.path;
                   g_free(now);
                   if (!ready) return false;
                   ClickOn(gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT));
                   return true;
                 },
                 [&] { return Param("slot.loaded") == 1.0; }},
                DismissWhatIsShown);
  ClickTheSlotsName();
  ASSERT_TRUE(RunUntil([&] { return load.Done() || load.GaveUp(); }, 20) && !load.GaveUp())
      << "stopped at step " << load.Next() << "; the slot shows " << String("slot.name");
  EXPECT_EQ(String("slot.name"), plugin.name);
  EXPECT_EQ(Param("slot.error"), 0.0);
  EXPECT_FALSE(offeredAudioUnits_) << "no Audio Unit loader exists here";

  // Its editor opened in a window of its own, titled with the skin's prefix and its name.
  PluginHost::CPluginEditorWindow* window = action->GetEditorWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(RunUntil([&] { return window->IsOpened() && Viewable(xWindowOf_(window->GetOSRef())); }));
  EXPECT_EQ(std::string(window->GetTitle()), std::string("StereoFilter Host: ") + plugin.name);
  EXPECT_EQ(Param("slot.show_editor"), 1.0);

  // Closed as a window manager asks it to.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = xWindowOf_(window->GetOSRef());
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, event.xclient.window, False, NoEventMask, &event);
  XFlush(display_);
  ASSERT_TRUE(RunUntil([&] { return Param("slot.show_editor") == 0.0; }));
  EXPECT_FALSE(action->GetEditorWindow() != nullptr && action->GetEditorWindow()->IsOpened());

  // One click on the skin's "Editor" switch shows the editor again, a second one hides it.
  ClickTheEditorSwitch();
  ASSERT_TRUE(RunUntil([&] { return Param("slot.show_editor") == 1.0; }))
      << "one click on \"Editor\" after the editor's window closed did not show it";
  window = action->GetEditorWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(RunUntil([&] { return window->IsOpened() && Viewable(xWindowOf_(window->GetOSRef())); }));
  ClickTheEditorSwitch();
  ASSERT_TRUE(RunUntil([&] { return Param("slot.show_editor") == 0.0; }));
  EXPECT_TRUE(RunUntil(
      [&] { return action->GetEditorWindow() == nullptr || !action->GetEditorWindow()->IsOpened(); }));

  // The impulse response of a clone of the plug-in goes to the documents folder.
  ASSERT_NE(action->GetImpulseCapture(), nullptr);
  action->GetImpulseCapture()->Execute();
  std::vector<std::string> captures;
  for (const auto& entry : fs::directory_iterator(home_.Path() + "/Documents"))
    if (entry.path().filename().string().rfind("IRCapture", 0) == 0) captures.push_back(entry.path());
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_TRUE(IsWav(captures[0])) << captures[0];
  EXPECT_EQ(Param("slot.loaded"), 1.0) << "the capture leaves the slot's own plug-in";

  // "No Plug-in" empties the slot.
  CStepper unload({ClickMenuItem("No Plug-in"), [&] { return Param("slot.loaded") == 0.0; }},
                  DismissWhatIsShown);
  ClickTheSlotsName();
  ASSERT_TRUE(RunUntil([&] { return unload.Done() || unload.GaveUp(); }, 20) && !unload.GaveUp());
  EXPECT_EQ(String("slot.name"), "No Plug-in");
  EXPECT_EQ(action->GetEditorWindow(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(DebianPlugins, HostingSkinDisplay,
                         ::testing::Values(CPlugin{"Load VST...", "/usr/lib/vst/3BandEQ-vst.so", "3 Band EQ"},
                                           CPlugin{"Load VST3...", "/usr/lib/vst3/ZamEQ2.vst3", "ZamEQ2"},
                                           CPlugin{"Load VST...",
                                                   "/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so",
                                                   "Parametric Equalizer x16 Stereo"}),
                         [](const ::testing::TestParamInfo<CPlugin>& info) {
                           return info.index == 0 ? "Vst2" : info.index == 1 ? "Vst3" : "Lsp";
                         });

}  // namespace
}  // namespace Omber::Audio::Plugin

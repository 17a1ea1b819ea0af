/*
 * Registers a custom tag with a factory whose widgets count their own deletion, then loads skins
 * that use it and compares sizes, positions and counts. The factory keeps a pointer to its latest
 * widget, through which the tests see what Connect found and trigger a size change. It is
 * registered as not owned and its widgets hold a reference to its counter, so each test declares
 * it before the skin widget and lets it die after.
 */
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinCustomWidgets.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngine/SkinUI/tests/GUISkinTestHarness.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace Omber::AppEngine {
namespace {

// Collects the loading reports while it lives. The destructor sets the presenter to null rather
// than to an earlier one, so two of these must not overlap.
class CQuietBoxes : public virtual SkinUtils::IMessageBoxPresenter {
 public:
  CQuietBoxes() { SkinUtils::SetMessageBoxPresenter(this); }
  ~CQuietBoxes() override { SkinUtils::SetMessageBoxPresenter(nullptr); }
  void Show(SkinUtils::EReportKind, char const*, char const* text, objc_object*) override {
    texts.emplace_back(text);
  }
  std::vector<std::string> texts;
};

// A widget that looks up "gain"; by default 120 wide with no height of its
// own.
class CGainWidget : public virtual ICustomWidget, public virtual ICustomWidgetGraphics {
 public:
  // Keeps a reference to the caller's counter, which must outlive the widget because the
  // destructor increments it.
  CGainWidget(int& deleted, Core::C2DSize own, bool hasGraphics)
      : own(own), hasGraphics_(hasGraphics), deleted_(deleted) {}
  ~CGainWidget() override { ++deleted_; }
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override {
    // After the swap the parameter holds the previous log, which is handed back to the caller.
    std::swap(log, log_);
    return log;
  }
  // Succeeds even when "gain" is not found, so a missing parameter shows up as a null gain and not
  // as a failed element.
  bool Connect(IAppGuiConnect const& model) override {
    gain = model.FindObject("gain");
    hostSeen = model.FindObject("omberUI.current_widget") != nullptr;
    notifier = model.GetGuiNotifier();
    return true;
  }
  void Disconnect() override { gain = nullptr; }
  // Null stands for a widget with no graphics, whose size then has to come from the element's
  // attributes.
  ICustomWidgetGraphics* GetGraphics() override { return hasGraphics_ ? this : nullptr; }
  ICustomWidgetKeyboardHandler* GetKeyboardHandler() override { return nullptr; }
  ICustomWidgetMouseHandler* GetMouseHandler() override { return nullptr; }
  // Read from own at each call, so a test can change own and then report the new size through the
  // notifier.
  int GetWidth() const override { return own.width; }
  int GetHeight() const override { return own.height; }
  // Sizes given from outside are dropped, so own keeps what the test set.
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  void Draw(CGContext*) override {}
  bool IsTransparent() const override { return true; }
  bool ContainsPoint(int, int) const override { return false; }

  Runtime::IDynamicObject* gain = nullptr;
  bool hostSeen = false;
  IAppGuiNotifier* notifier = nullptr;
  Core::C2DSize own;

 private:
  bool hasGraphics_;
  int& deleted_;
  Core::IMessageLog* log_ = nullptr;
};

class CFactory : public virtual ICustomWidgetFactory {
 public:
  char const* GetDescription() const override { return "test"; }
  // Returns null when building is switched off or the allowance is used up. A negative buildsLeft
  // passes both checks untouched; with 1, the first call builds and leaves 0, and the second
  // returns null. The method is const, hence the mutable counters.
  ICustomWidget* BuildCustomWidget(Containers::IConstNamedAttributes const&) const override {
    if (!build || buildsLeft == 0) return nullptr;
    if (buildsLeft > 0) --buildsLeft;
    last = new CGainWidget(deleted, own, hasGraphics);
    ++built;
    return last;
  }
  bool build = true;
  Core::C2DSize own{120, -1};
  bool hasGraphics = true;
  mutable int buildsLeft = -1;  // no limit
  // Borrowed: it dangles once the skin deletes that widget, so read it only while the skin is
  // loaded.
  mutable CGainWidget* last = nullptr;
  mutable int built = 0;
  mutable int deleted = 0;
};

TEST(GUISkinCustomWidgetsTest, ARegisteredTagBuildsConnectsAndRecordsItsIds) {
  System::Testing::CTempFolder folder;
  const std::string path = folder / "t.xml";
  std::ofstream(path) << "<SKIN><PARAM id=\"gain\" min=\"0\" max=\"1\" default=\"0.5\"/>"
                         "<ROW><GAIN_KNOB height=\"10\"/><WIDGET width=\"7\" height=\"7\"/></ROW></SKIN>";
  CFactory factory;
  {
    CGUISkinWidget widget(nullptr);
    widget.GetFactory().GetHandler().RegisterCustomWidgetFactory("GAIN_KNOB", factory, Core::kNotOwned);
    // The pre-pass builds a widget of its own just to learn which ids it asks for. After it, last
    // points to a deleted widget until LoadSkin builds the next one.
    ISkinModelExposure* exposure = widget.PreProcessSkin(path.c_str());
    ASSERT_NE(exposure, nullptr);
    EXPECT_TRUE(exposure->IsObjectExpected("gain"));
    EXPECT_EQ(factory.built, 1);
    EXPECT_EQ(factory.deleted, 1) << "the pre-pass widget is discarded";
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
    ASSERT_NE(factory.last, nullptr);
    EXPECT_NE(factory.last->gain, nullptr);
    std::vector<GUI::ILightWidget*> const& lights = widget.GetSkinData().GetLightWidgets();
    ASSERT_EQ(lights.size(), 2u);
    // The width 120 is the widget's own and the height 10 the attribute's; the neighbour in the
    // row therefore starts at x = 120.
    EXPECT_EQ(lights[0]->GetGraphics().GetSize(), (Core::C2DSize{120, 10}));
    EXPECT_EQ(lights[1]->GetPosition().x, 120);
    // Connect asks for this name too, but it must not stay among the skin's objects after the
    // load.
    EXPECT_EQ(widget.GetSkinUI().GetModel().GetObjects().FindObject("omberUI.current_widget"), nullptr);
  }
  EXPECT_EQ(factory.deleted, factory.built) << "every widget deleted once";

  // A factory that builds nothing fails the element and the load.
  CQuietBoxes boxes;
  factory.build = false;
  CGUISkinWidget widget(nullptr);
  widget.GetFactory().GetHandler().RegisterCustomWidgetFactory("GAIN_KNOB", factory, Core::kNotOwned);
  EXPECT_FALSE(widget.LoadSkin(path.c_str(), 1.0));
  // An element that fails in the full pass pops only what it pushed: the
  // row around it stays the current cell for its later children.
  factory.build = true;
  // The single build is spent on the pre-pass, so the full pass is the one that gets null.
  factory.buildsLeft = 1;
  Testing::CHarness harness;
  harness.handler.RegisterCustomWidgetFactory("GAIN_KNOB", factory, Core::kNotOwned);
  std::vector<Layout::IGroupLayoutCell*> cells;
  EXPECT_FALSE(harness.Build("<ROW><TEST/><GAIN_KNOB/><TEST/></ROW>",
                             [&](CSkinUIElementsHandler& h, Containers::IConstNamedAttributes const&) {
                               // Each TEST element records the cell that is current when it is
                               // reached, one before the failing knob and one after it. Equal
                               // pointers show that the failure left the row in place.
                               cells.push_back(h.GetCurrentCell());
                               return true;
                             }));
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_NE(cells[0], nullptr);
  EXPECT_EQ(cells[1], cells[0]);
}

// A widget's own size holds in the layout, an attribute's wins over it, and
// a widget that reports a new size of its own moves what follows it.
TEST(GUISkinCustomWidgetsTest, TheCellTakesTheWidgetsOwnOrTheAttributesSize) {
  struct SCase {
    Core::C2DSize own;
    bool hasGraphics;
    char const* attributes;
    Core::C2DSize expected;
  };
  // Width and height are settled separately: a widget of 40 x 30 with width="60" becomes 60 x 30,
  // keeping its own height. The last case has no graphics, so both numbers come from the
  // attributes.
  const SCase cases[] = {
      {{40, 30}, true, "", {40, 30}},
      {{40, 30}, true, "width=\"60\"", {60, 30}},
      {{40, 30}, true, "width=\"60\" height=\"5\"", {60, 5}},
      {{0, 0}, false, "width=\"50\" height=\"20\"", {50, 20}},
  };
  System::Testing::CTempFolder folder;
  const std::string path = folder / "t.xml";
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.attributes);
    std::ofstream(path) << "<SKIN><ROW><GAIN_KNOB " << c.attributes
                        << "/><WIDGET width=\"7\" height=\"7\"/></ROW></SKIN>";
    CFactory factory;
    factory.own = c.own;
    factory.hasGraphics = c.hasGraphics;
    CGUISkinWidget widget(nullptr);
    widget.GetFactory().GetHandler().RegisterCustomWidgetFactory("GAIN_KNOB", factory, Core::kNotOwned);
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
    std::vector<GUI::ILightWidget*> const& lights = widget.GetSkinData().GetLightWidgets();
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[0]->GetGraphics().GetSize(), c.expected);
    EXPECT_EQ(lights[1]->GetPosition().x, c.expected.width);
    // The rest needs a widget whose own size is in force both ways, which is the case without
    // attributes.
    if (*c.attributes != '\0') continue;
    ASSERT_NE(factory.last->notifier, nullptr);
    // The new size must be in place before SizeChanged, since the layout reads it back from the
    // widget. The knob grows from 40 to 55 and its neighbour moves from x = 40 to 55, without a
    // reload.
    factory.last->own = Core::C2DSize(55, 30);
    factory.last->notifier->SizeChanged();
    EXPECT_EQ(lights[0]->GetGraphics().GetSize(), (Core::C2DSize{55, 30}));
    EXPECT_EQ(lights[1]->GetPosition().x, 55);
  }
}

// A tag registered on the top skin builds in the skins nested in it and in
// the items of its collections.
TEST(GUISkinCustomWidgetsTest, NestedSkinsAndCollectionItemsKnowTheTopSkinsTags) {
  GUI::CFrameWindow host;
  ASSERT_TRUE(host.Create(static_cast<objc_object*>(nullptr)));
  System::Testing::CTempFolder folder;
  const std::string path = folder / "t.xml";
  // The nested skin declares no "gain" of its own; the parameter stands in the top skin.
  std::ofstream(path) << "<SKIN><PARAM id=\"gain\"/><OUIML_WIDGET innerOUIML=\"&lt;SKIN&gt;&lt;GAIN_KNOB "
                         "height=&quot;10&quot;/&gt;&lt;/SKIN&gt;\"/>"
                         "<ROW><COLLECTION id=\"c\" count=\"2\"><GAIN_KNOB height=\"10\"/></COLLECTION></ROW>"
                         "</SKIN>";
  CFactory factory;
  {
    CGUISkinWidget widget(nullptr);
    widget.GetFactory().GetHandler().RegisterCustomWidgetFactory("GAIN_KNOB", factory, Core::kNotOwned);
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
    ASSERT_TRUE(widget.CreateWithOSRef(host.GetContentWidget()->GetOSRef()));
    // The difference counts the widgets alive now, so any that were built and already discarded
    // cancel out: 1 nested + 2 items = 3.
    EXPECT_EQ(factory.built - factory.deleted, 3) << "one in the nested skin, one in each item";
    ASSERT_NE(factory.last, nullptr);
    EXPECT_NE(factory.last->gain, nullptr);
    widget.Destroy();
  }
  EXPECT_EQ(factory.deleted, factory.built);
  // The host goes last, after the widget that was created inside its content widget.
  host.Destroy();
}

}  // namespace
}  // namespace Omber::AppEngine

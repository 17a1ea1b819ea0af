/*
 * Loads one skin in which the same custom action stands in a collection of two items and in a
 * nested skin, with its factory registered once, on the top widget. The probes built from it write
 * what they find to a shared journal, which the test reads once the widget has been created.
 * Registration comes before the load, because the load is what meets the ACTION elements.
 */
#include <Omber/AppEngine/SkinModel/tests/support/ProbeCustomAction.h>
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

// Keeps the loading reports, for the failure message.
class CQuietBoxes : public virtual SkinUtils::IMessageBoxPresenter {
 public:
  CQuietBoxes() { SkinUtils::SetMessageBoxPresenter(this); }
  ~CQuietBoxes() override { SkinUtils::SetMessageBoxPresenter(nullptr); }
  void Show(SkinUtils::EReportKind, char const*, char const* text, objc_object*) override { text_ += text; }
  std::string text_;
};

using Testing::CProbeFactory;

// A custom action type registered on the top skin's model factory builds in
// the items of its collections and in the skins nested in it.
TEST(GUISkinCustomActionsTest, CollectionItemsAndNestedSkinsKnowTheTopSkinsActionTypes) {
  GUI::CFrameWindow host;
  ASSERT_TRUE(host.Create(static_cast<objc_object*>(nullptr)));
  System::Testing::CTempFolder folder;
  const std::string path = folder / "t.xml";
  // The nested skin travels as an attribute value, so its markup is escaped once: &lt; and &quot;
  // become a tag and its quotes when the outer skin is parsed.
  std::ofstream(path) << "<SKIN><ROW><COLLECTION id=\"c\" count=\"2\"><PARAM id=\"$item_id$.level\"/>"
                         "<ACTION type=\"Probe\" id=\"$item_id$.probe\" target=\"$item_id$.level\"/>"
                         "<INVISIBLE_ACTION_BUTTON action_id=\"$item_id$.probe\"/>"
                         "</COLLECTION></ROW>"
                         "<OUIML_WIDGET innerOUIML=\"&lt;SKIN&gt;&lt;PARAM id=&quot;inner&quot;/&gt;"
                         "&lt;ACTION type=&quot;Probe&quot; id=&quot;p&quot; target=&quot;inner&quot;/&gt;"
                         "&lt;INVISIBLE_ACTION_BUTTON action_id=&quot;p&quot;/&gt;"
                         "&lt;/SKIN&gt;\"/></SKIN>";
  // Declared outside the widget's block, so it outlives the probes and the factory that write to
  // it.
  std::vector<std::string> journal;
  CQuietBoxes boxes;
  {
    CGUISkinWidget widget(nullptr);
    ASSERT_TRUE(widget.GetFactory().GetHandler().GetModelFactory().RegisterCustomActionFactory(
        "Probe", *new CProbeFactory(journal), Core::kOwned));
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0)) << boxes.text_;
    ASSERT_TRUE(widget.CreateWithOSRef(host.GetContentWidget()->GetOSRef()));
    // Order and further entries don't matter here: with count 2, $item_id$.level gives c[0].level
    // and c[1].level.
    EXPECT_THAT(journal, ::testing::IsSupersetOf({"c[0].level found", "c[1].level found", "inner found"}));
    widget.Destroy();
  }
  host.Destroy();
}

}  // namespace
}  // namespace Omber::AppEngine

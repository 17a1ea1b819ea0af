// What a whole skin load spends, through the skin widget: widgets charged to the skin's memory, and
// collection item bodies that read only the skin's folders.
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

using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::Not;

// The loading report's texts.
class CReportRecorder : public virtual SkinUtils::IMessageBoxPresenter {
 public:
  CReportRecorder() { SkinUtils::SetMessageBoxPresenter(this); }
  ~CReportRecorder() override { SkinUtils::SetMessageBoxPresenter(nullptr); }
  void Show(SkinUtils::EReportKind, char const*, char const* text, objc_object*) override { texts += text; }
  std::string texts;
};

class GUISkinBudgetTest : public ::testing::Test {
 protected:
  System::Testing::CTempFolder folder_;
};

TEST_F(GUISkinBudgetTest, SkinsThatBuildTooManyWidgetsFailFastNamingTheCeiling) {
  struct CCase {
    char const* name;
    std::string skin;
  };
  CCase const cases[] = {
      {"many texts", "<SKIN><REPEAT count=\"100000\"><TEXT value=\"x\"/></REPEAT></SKIN>"},
      {"a collection of many items",
       "<SKIN><COLUMN><COLLECTION id=\"c\" count=\"4096\"><REPEAT count=\"10\"><TEXT value=\"x\"/></REPEAT>"
       "</COLLECTION></COLUMN></SKIN>"},
  };
  for (CCase const& c : cases) {
    std::string const path = folder_ / "skin.xml";
    std::ofstream(path) << c.skin;
    CReportRecorder report;
    CGUISkinWidget widget(nullptr);
    EXPECT_FALSE(widget.LoadSkin(path.c_str(), 1.0)) << c.name;
    // Whichever of the skin's ceilings comes first on this build: its memory (widgets are charged) or its
    // load's processor time.
    EXPECT_THAT(report.texts,
                AnyOf(HasSubstr("Too much memory at 'TEXT': the skin needs more than 256 MiB of "
                                "memory; loading stopped"),
                      HasSubstr("Too much processor time at '")))
        << c.name;
  }
}

// A collection item's body replays inside its skin's folders: an INCLUDE there, even one whose path
// an item builds, reads only what the skin itself may read.
TEST_F(GUISkinBudgetTest, ACollectionItemReadsOnlyTheSkinsFolders) {
  folder_.File("outside.xml", "<TEXT value=\"outside\"/>");
  folder_.File("skin/part.xml", "<WIDGET width=\"7\" height=\"5\"/>");
  std::string const path = folder_ / "skin/skin.xml";
  struct CCase {
    char const* file;
    bool loads;
  };
  CCase const cases[] = {{"part.xml", true}, {"../outside.xml", false}};
  for (CCase const& c : cases) {
    std::ofstream(path) << "<SKIN><ROW><COLLECTION id=\"c\" count=\"1\"><INCLUDE file=\"" << c.file
                        << "\"/></COLLECTION></ROW></SKIN>";
    CReportRecorder report;
    CGUISkinWidget widget(nullptr);
    EXPECT_EQ(widget.LoadSkin(path.c_str(), 1.0), c.loads) << c.file << report.texts;
    if (c.loads) {
      EXPECT_THAT(report.texts, Not(HasSubstr("Error")));
    } else {
      EXPECT_THAT(report.texts, HasSubstr("outside.xml: file lies outside the skin's folders"));
    }
  }
}

}  // namespace
}  // namespace Omber::AppEngine

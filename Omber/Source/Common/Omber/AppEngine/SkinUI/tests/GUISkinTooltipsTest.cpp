/*
 * Loads a skin of four widgets in a row, attaches it to a host window's native content view and
 * asks the platform for the tooltip at chosen points. The skin goes through a temporary file, and
 * it must be loaded and the view created before a question can find a tip. One tip depends on a
 * parameter, so the test changes that parameter in the skin's model and asks again without a
 * reload.
 */
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/AppKit/NSView.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace Omber::AppEngine {
namespace {

TEST(GUISkinTooltipsTest, ATooltipAnswersInsideItsWidgetOnly) {
  GUI::CFrameWindow host;
  ASSERT_TRUE(host.Create(static_cast<objc_object*>(nullptr)));
  host.SetSize(Core::C2DSize(200, 100));
  System::Testing::CTempFolder folder;
  const std::string path = folder / "t.xml";
  // Widgets with a picture: an empty widget takes no pointer, so it has no tip.
  std::ofstream(path)
      << "<SKIN><STRING id=\"s\" default=\"From string\"/>"
         "<PARAM id=\"g\" min=\"0\" max=\"10\" default=\"2.5\" unit=\"dB\"/><ROW>"
         "<WIDGET width=\"20\" height=\"20\" background_color=\"#102030\"><TOOLTIP text=\"Hi\"/></WIDGET>"
         "<WIDGET width=\"20\" height=\"20\" background_color=\"#102030\"/>"
         "<WIDGET width=\"20\" height=\"20\" background_color=\"#102030\"><TOOLTIP string_id=\"s\" "
         "text=\"ignored\"/></WIDGET>"
         "<WIDGET width=\"20\" height=\"20\" background_color=\"#102030\"><PARAM_TOOLTIP param_id=\"g\" "
         "content=\"gain {value}\" value_format=\".2\"/></WIDGET>"
         "</ROW></SKIN>";
  CGUISkinWidget widget(nullptr);
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  ASSERT_TRUE(widget.CreateWithOSRef(host.GetContentWidget()->GetOSRef()));
  const double height = host.GetClientSize().height;
  // Takes x and y from the top left; the platform's y grows upwards, so y is turned over and half
  // a pixel aims at the pixel's centre. With a client height of 100, y = 5 becomes 94.5.
  auto tipAt = [&](int x, int y) -> std::optional<std::string> {
    const auto answer = pf::appkit::ToolTipAt(host.GetOSRef(), NSMakePoint(x + 0.5, height - 1 - y + 0.5));
    return answer ? std::optional<std::string>(answer->text) : std::nullopt;
  };
  EXPECT_EQ(tipAt(5, 5), std::optional<std::string>("Hi"));
  EXPECT_EQ(tipAt(19, 19), std::optional<std::string>("Hi"));
  EXPECT_EQ(tipAt(25, 5), std::nullopt);
  // With both attributes given, the referenced string wins over the literal text.
  EXPECT_EQ(tipAt(45, 5), std::optional<std::string>("From string"));
  // A parameter's tip follows its value, written as the element says.
  EXPECT_EQ(tipAt(65, 5), std::optional<std::string>("gain 2.50"));
  Runtime::IDynamicObject* gain = widget.GetSkinUI().GetModel().GetObjects().FindObject("g");
  ASSERT_NE(gain, nullptr);
  static_cast<DataModel::ICaptureParam*>(gain->CastTo(Runtime::TTypeInfo<DataModel::ICaptureParam>::id))
      ->SetValue(7.0);
  EXPECT_EQ(tipAt(65, 5), std::optional<std::string>("gain 7.00"));
  // The skin's view sits inside the host's, so it is closed first.
  widget.Destroy();
  host.Destroy();
}

}  // namespace
}  // namespace Omber::AppEngine

// The stock actions registered with a model factory, declared by a model and run as its actions.
#include <Omber/AppEngine/GUIActions/GUIActionsRegistration.h>
#include <Omber/AppEngine/GUIActions/tests/GUIActionsTestSupport.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>

#include <gtest/gtest.h>

#include <string>

namespace Omber::AppEngine::GUIActions {
namespace {

class StockActions : public Testing::CActionTest {
 protected:
  CSkinParser parser_{f_.log};
  CSkinModelFactory factory_{f_.log, parser_, f_.model, nullptr};
};

TEST_F(StockActions, AModelDeclaresThemByTypeAndRunsThemAsItsActions) {
  EXPECT_EQ(RegisterStockActionFactories(factory_), 12);
  EXPECT_EQ(RegisterStockActionFactories(factory_), 0) << "registered once";
  auto& gain = Param("gain", 4.0);
  // The model's actions write and read files only inside its folders.
  parser_.AddAllowedFolder(folder_.Path().c_str());
  std::string const file = folder_ / "gain.xml";
  std::string const model =
      "<MODEL><ACTION type=\"SaveObject\" id=\"save\" object_id=\"gain\" file_path=\"" + file +
      "\"/><ACTION type=\"LoadObject\" id=\"load\" object_id=\"gain\" file_path=\"" + file + "\"/></MODEL>";
  ASSERT_TRUE(factory_.BuildFromString(model.c_str(), false));
  f_.Find<DataModel::Objects::IConstAction>("save")->Execute();
  gain.SetValue(-3.0);
  f_.Find<DataModel::Objects::IConstAction>("load")->Execute();
  EXPECT_EQ(gain.GetValue(), 4.0);
  EXPECT_TRUE(pf::appkit::null::ShownAlerts().empty());
  for (auto const& message : f_.log.GetMessages())
    EXPECT_NE(message.type, Core::IMessageLog::kError) << message.text.GetChar();
}

}  // namespace
}  // namespace Omber::AppEngine::GUIActions

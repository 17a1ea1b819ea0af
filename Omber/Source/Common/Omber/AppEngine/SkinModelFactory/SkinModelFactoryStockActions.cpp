// The actions that come with the model language, registered by every model factory (skins, model
// files, collection items and worker models alike). A custom action of the same name wins over
// them; the skin's UI elements register the GUI stock actions beside these.
#include <Omber/AppEngine/SkinModelFactory/ModelActions/PCAActions.h>
#include <Omber/AppEngine/SkinModelFactory/ModelActions/ScanDirectoryAction.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>

#include <vector>

namespace Omber::AppEngine {

namespace {

struct CStockAction {
  char const* typeName;
  ICustomActionFactory* (*make)();
};

template <class TFactory>
ICustomActionFactory* Make() {
  return new TFactory;
}

}  // namespace

void CSkinModelFactory::RegisterStockActions() {
  // Each line: {"TypeName", &Make<ModelActions::CTypeNameActionFactory>}; the factory is owned by
  // the model factory.
  std::vector<CStockAction> const actions = {
      {"PCAnalyze", &Make<ModelActions::CPCAnalyzeActionFactory>},
      {"PCSynthesize", &Make<ModelActions::CPCSynthesizeActionFactory>},
      {"PCProject", &Make<ModelActions::CPCProjectActionFactory>},
      {"ScanDirectory", &Make<ModelActions::CScanDirectoryActionFactory>},
  };
  for (CStockAction const& action : actions)
    RegisterStockActionFactory(action.typeName, *action.make(), Core::kOwned);
}

}  // namespace Omber::AppEngine

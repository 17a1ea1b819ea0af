// The pre-pass handlers of the element handler: they build nothing and
// record, in the model factory's exposure, which model objects the skin
// refers to.
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>

namespace Omber::AppEngine {

bool CSkinUIElementsHandler::PreProWidget(Containers::IConstNamedAttributes const& attributes) {
  modelFactory_.AddObjectsToExpect(attributes.GetAttribute("drag_source_ids"), nullptr);
  modelFactory_.AddObjectsToExpect(attributes.GetAttribute("drop_target_ids"), nullptr);
  if (attributes.GetAttribute("drop_target_ids") != nullptr) {
    modelFactory_.AddObjectsToExpect("alive", nullptr);
    modelFactory_.AddObjectsToExpect(attributes.GetAttribute("dropped_file_name_string_ids"), nullptr);
    modelFactory_.AddObjectsToExpect(attributes.GetAttribute("dropped_file_path_string_ids"), nullptr);
  }
  return true;
}

}  // namespace Omber::AppEngine

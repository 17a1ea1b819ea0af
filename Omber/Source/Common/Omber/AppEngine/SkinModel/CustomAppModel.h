#pragma once
// What other subsystems see of a model factory: the custom action types that skins may name, and
// the build-time variables that the skin files read. The plug-in editor registers its actions
// here when it connects and removes them when it disconnects.
//
// Thread safety: the thread that builds the model.

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/Core/Ownership.h>

namespace Omber::AppEngine {

class ICustomAppModel {
 public:
  // Registers `factory` under the type name; false (and the factory deleted when owned) for an
  // empty name or one registered already, whose registration stays.
  virtual bool RegisterCustomActionFactory(char const* typeName, ICustomActionFactory& factory,
                                           Core::EOwnership ownership) = 0;
  // Sets a variable of the skin files (replacing an older value).
  virtual void DefineBuildTimeVariable(char const* name, char const* value) = 0;
  virtual ~ICustomAppModel() = default;
  // Removes the registration of the type name (deleting an owned factory); false when there is none.
  virtual bool UnRegisterCustomActionFactory(char const* typeName) = 0;
};

}  // namespace Omber::AppEngine

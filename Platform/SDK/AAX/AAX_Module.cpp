#include <Platform/SDK/AAX/AAX_CEffectParameters.h>
#include <Platform/SDK/AAX/AAX_Module.h>

#include <memory>
#include <mutex>

namespace {

std::mutex& RegistrationMutex() {
  static std::mutex mutex;
  return mutex;
}

// The last description; kept so that the record handed to the host stays
// valid until the host shuts the module down. A plain pointer, never
// destroyed at exit: a host may shut the module down from its own exit
// handlers, after the module's static objects are gone.
AAX_CCollection*& Collection() {
  static AAX_CCollection* collection = nullptr;
  return collection;
}

}  // namespace

AAX_Result AAXRegisterPlugin(const AAX_SCollectionRecord** definition) {
  if (definition == nullptr) return AAX_ERROR_NULL_OBJECT;
  *definition = nullptr;
  std::lock_guard<std::mutex> lock(RegistrationMutex());
  auto collection = std::make_unique<AAX_CCollection>();
  const AAX_Result result = GetEffectDescriptions(collection.get());
  if (result != AAX_SUCCESS) return result;
  delete Collection();
  Collection() = collection.release();
  *definition = &Collection()->Record();
  return AAX_SUCCESS;
}

void AAXShutdownPlugin() {
  std::lock_guard<std::mutex> lock(RegistrationMutex());
  delete Collection();
  Collection() = nullptr;
}

AAX_Result AAXCanUnloadNow() {
  return AAX_CEffectParameters::GetInstanceCount() == 0 ? AAX_SUCCESS : 1;
}

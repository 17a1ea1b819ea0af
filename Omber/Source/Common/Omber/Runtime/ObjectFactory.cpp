#include <Omber/Runtime/ObjectFactory.h>

#include <Omber/Core/CharString.h>

namespace Omber::Runtime {

CObjectsFactory& CObjectsFactory::GetInstance() {
  // A function-local static in a non-inline function: each module that links the framework gets
  // its own, never a symbol shared across modules.
  static CObjectsFactory instance;
  return instance;
}

bool CObjectsFactory::Register(char const* typeId, char const* interfaceId, IObjectFactory const& factory) {
  // A pair with a missing id would sit under a key such as "-" or "{...}-" and answer lookups made
  // with null ids; such a registration is a mistake and is refused.
  if (CoreUtilities::CharUtils::IsEmpty(typeId) || CoreUtilities::CharUtils::IsEmpty(interfaceId)) {
    return false;
  }
  Core::CCharString key;
  Utils::BuildHashString(key, typeId, interfaceId);
  return factories_.Insert(key, &factory).second;
}

void CObjectsFactory::Unregister(char const* typeId, char const* interfaceId) {
  Core::CCharString key;
  Utils::BuildHashString(key, typeId, interfaceId);
  factories_.Erase(key);
}

IObjectFactory const* CObjectsFactory::FindFactory(char const* typeId, char const* interfaceId) const {
  Core::CCharString key;
  Utils::BuildHashString(key, typeId, interfaceId);
  auto const found = factories_.find(key);
  return found == factories_.end() ? nullptr : found->second;
}

bool CObjectsFactory::CanBuildObjectWithType(char const* typeId, char const* interfaceId) const {
  return FindFactory(typeId, interfaceId) != nullptr;
}

void* CObjectsFactory::BuildObjectWithType(char const* typeId, char const* interfaceId) const {
  IObjectFactory const* const factory = FindFactory(typeId, interfaceId);
  return factory == nullptr ? nullptr : factory->BuildObjectWithType(typeId, interfaceId);
}

namespace Utils {

bool RegisterFactory(char const* typeId, char const* interfaceId, IObjectFactory const& factory) {
  return CObjectsFactory::GetInstance().Register(typeId, interfaceId, factory);
}

void UnregisterFactory(char const* typeId, char const* interfaceId) {
  CObjectsFactory::GetInstance().Unregister(typeId, interfaceId);
}

IObjectFactory const* FindFactory(char const* typeId, char const* interfaceId) {
  return CObjectsFactory::GetInstance().FindFactory(typeId, interfaceId);
}

bool CanBuildObjectWithType(char const* typeId, char const* interfaceId) {
  return CObjectsFactory::GetInstance().CanBuildObjectWithType(typeId, interfaceId);
}

void* BuildObjectWithType(char const* typeId, char const* interfaceId) {
  return CObjectsFactory::GetInstance().BuildObjectWithType(typeId, interfaceId);
}

void BuildHashString(Core::CCharString& result, char const* first, char const* second) {
  result = first;
  result.Append("-");
  result.Append(second);
}

}  // namespace Utils

}  // namespace Omber::Runtime

#include <Omber/Runtime/DynamicObject.h>

namespace Omber::Runtime {

CDynamicObject::CDynamicObject(std::size_t bucketCount) : interfaces_(bucketCount) {}

CDynamicObject::~CDynamicObject() {
  // Each holder is unlinked before it is deleted, so that an interface object whose destructor
  // still queries this object finds only live holders.
  while (!interfaces_.empty()) {
    auto const first = interfaces_.begin();
    Core::IVoid* const holder = first->second;
    interfaces_.Erase(first);
    delete holder;
  }
}

bool CDynamicObject::AddObject(Core::IVoid* holder, char const* id) {
  // A null holder would make CastTo dereference null later; it is refused like a taken id.
  if (holder != nullptr && interfaces_.Insert(id, holder).second) return true;
  delete holder;
  return false;
}

void CDynamicObject::RemoveObject(char const* id) {
  if (id == nullptr) return;
  auto const found = interfaces_.find(id);
  if (found == interfaces_.end()) return;
  // Unlinked first, for the same reason as in the destructor.
  Core::IVoid* const holder = found->second;
  interfaces_.Erase(found);
  delete holder;
}

void* CDynamicObject::CastTo(char const* id) {
  if (id == nullptr) return nullptr;
  auto const found = interfaces_.find(id);
  return found == interfaces_.end() ? nullptr : found->second->ToVoid();
}

void const* CDynamicObject::CastTo(char const* id) const {
  if (id == nullptr) return nullptr;
  auto const found = interfaces_.find(id);
  return found == interfaces_.end() ? nullptr : static_cast<Core::IVoid const*>(found->second)->ToVoid();
}

}  // namespace Omber::Runtime

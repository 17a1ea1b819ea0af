/*
 * Keeps a table of named pointers in which the first non-null candidate for a name stays.
 */
#include <Platform/ProcessObjects.h>

#include <map>
#include <mutex>
#include <string>

namespace {

struct STable {
  std::mutex mutex;
  std::map<std::string, void*> objects;
};

// Never destroyed: a module's static destructors may still ask at exit.
STable& Table() {
  static STable* table = new STable;
  return *table;
}

}  // namespace

extern "C" void* PFProcessObject(const char* name, void* candidate) {
  if (name == nullptr) return nullptr;
  STable& table = Table();
  // Held from the lookup through the insertion, so that two threads racing on one name get the
  // same pointer.
  std::lock_guard<std::mutex> lock(table.mutex);
  auto found = table.objects.find(name);
  if (found != table.objects.end()) return found->second;
  if (candidate != nullptr) table.objects.emplace(name, candidate);
  return candidate;
}

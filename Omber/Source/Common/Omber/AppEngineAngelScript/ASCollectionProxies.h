#pragma once
// Script proxies of collections (one class per collection, indexed by item) and of event providers
// (Om::Event, to which scripts subscribe functions with += and unsubscribe them with -=).
//
// A collection proxy holds one objects buffer per item, so that items come and go with the
// collection's count while the rest of the tree stays: before the count shrinks, the vanishing
// items are disconnected and released (a script handle to one keeps a dead object); after a
// change, the engine's commands rebuild what grew.
//
// An event proxy listens to its provider while at least one callback is subscribed. A delivery
// walks a counted snapshot of the subscriptions, so a += or -= made by a callback takes effect at
// the next event. Callbacks run only nested inside a script already running on the raising thread
// (its context's state is pushed and popped around each one); an event raised while no script
// runs reaches no callback.
//
// Thread safety: the thread of the skin's scripts.

#include <Omber/AppEngineAngelScript/ASProxyBase.h>
#include <Omber/Core/Command.h>

#include <list>
#include <string>
#include <vector>

namespace Omber::Core {
class IEventProvider;
}
namespace Omber::DataModel {
class IConstCollection;
}

namespace Omber::AppEngineAngelScript {

class CASCollectionProxy : public CASProxyBase {
 public:
  // Listens to the collection's count changes at once; runs the engine's commands (not owned)
  // around each change.
  CASCollectionProxy(CASObjectsBuffer& buffer, DataModel::IConstCollection* collection,
                     unsigned long itemBlockSlots, Core::ICommand& willChange, Core::ICommand& changed);
  void Disconnect() override;
  void Destroy() override { this->~CASCollectionProxy(); }

  // Makes the item array n long: items from n on are disconnected and released, new slots get
  // fresh uninitialized buffers.
  void SetItemsCount(int n);
  int GetItemsCount() const { return static_cast<int>(items_.size()); }
  // The buffer of item i (not checked against the count).
  CASObjectsBuffer* GetBuffer(int i) const { return items_[static_cast<std::size_t>(i)]; }
  // The item's object; "Index out of bounds" or "Uninitialized element at Index" and null.
  unsigned char* opIndex(unsigned int index);
  unsigned char const* opIndex(unsigned int index) const;

  void OnCollectionCountWillChange(int count);
  void OnCollectionCountChanged();

  static char const* GetASClassName() { return "Collection"; }
  // Registers the class with indexing of `itemClassName` items (none without an item class).
  static bool RegisterASClass(AngelScript::asIScriptEngine* engine, char const* className,
                              char const* itemClassName, char const* nameSpace);

 protected:
  ~CASCollectionProxy();

 private:
  void StopListening();

  DataModel::IConstCollection* collection_;
  unsigned long itemBlockSlots_;
  std::vector<CASObjectsBuffer*> items_;
  Core::ICommand& changed_;
  Core::ICommand& willChange_;
  Core::TArgCommand<CASCollectionProxy, int> willChangeListener_;
  Core::TCommand<CASCollectionProxy> changedListener_;
};

class CASEventProviderProxy : public CASProxyBase {
 public:
  CASEventProviderProxy(CASObjectsBuffer& buffer, Core::IEventProvider* provider);
  void Disconnect() override;
  void Destroy() override { this->~CASEventProviderProxy(); }

  // Both take over the reference the script passed with the argument.
  CASEventProviderProxy& opAddAssign(AngelScript::asIScriptFunction* callback);
  CASEventProviderProxy& opSubAssign(AngelScript::asIScriptFunction* callback);
  void OnEvent();

  std::size_t GetCallbackCount() const { return callbacks_.size(); }

  static char const* GetASClassName() { return "Event"; }
  static bool RegisterASClass(AngelScript::asIScriptEngine* engine, char const* className,
                              char const* nameSpace);

 protected:
  ~CASEventProviderProxy();

 private:
  void Clear();

  Core::IEventProvider* provider_;
  Core::TCommand<CASEventProviderProxy> listener_;
  std::list<AngelScript::asIScriptFunction*> callbacks_;
};

// The identity of a callback for -=: the delegate's object (null for a plain function) and the
// declaration of the function (of the delegate's method) with object name, namespace and
// parameter names.
void GetDeclarationAndObject(AngelScript::asIScriptFunction* function, std::string& declaration,
                             void*& object);

}  // namespace Omber::AppEngineAngelScript

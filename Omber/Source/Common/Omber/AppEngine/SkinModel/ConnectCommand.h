#pragma once
// Connect commands: a model element refers to other objects by id, and those may be defined
// further down the file, in an included file or in the root model. So the element's object is
// connected later: the model factory queues one command per reference and runs them all once the
// whole model exists. Each looks its id up as the kind its connect operation takes
// (IConstAppObjectsDictionary::FindTObject, which logs an unknown id or an object of another kind)
// and hands the object found to the element's object:
//
//   TConnectCommand<L, T>             (target->*connect)(T*)
//   TConnectByRefCommand<L, T>        (target->*connect)(T&)
//   TConnectByRefWithIdCommand<L, T>  (target->*connect)(name or id, T&)
//
// Execute returns whether the object was found and connected; a failed command leaves the target
// as it was. A withheld id that names nothing (IConstAppObjectsDictionary::IsWithheld) connects
// nothing and is no failure. Commands keep copies of their texts (a null id is looked up as ""); they own
// neither the dictionary nor the target.
//
// Thread safety: the thread that builds the model.

#include <Omber/AppEngine/SkinModel/AppObjectsDictionary.h>
#include <Omber/Core/Command.h>

#include <string>

namespace Omber::AppEngine {

template <class L, class T>
class TConnectCommand : public virtual Core::TIReturnCommand<bool> {
 public:
  using Connect = void (L::*)(T*);
  TConnectCommand(IConstAppObjectsDictionary const& dictionary, L& target, Connect connect, char const* id)
      : dictionary_(dictionary), target_(target), connect_(connect), id_(id != nullptr ? id : "") {}

  bool Execute() override {
    T* const found = dictionary_.template FindTObject<T>(id_.c_str(), true);
    if (found == nullptr) return dictionary_.IsWithheld(id_.c_str());
    (target_.*connect_)(found);
    return true;
  }

 private:
  IConstAppObjectsDictionary const& dictionary_;
  L& target_;
  Connect connect_;
  std::string id_;
};

template <class L, class T>
class TConnectByRefCommand : public virtual Core::TIReturnCommand<bool> {
 public:
  using Connect = void (L::*)(T&);
  TConnectByRefCommand(IConstAppObjectsDictionary const& dictionary, L& target, Connect connect,
                       char const* id)
      : dictionary_(dictionary), target_(target), connect_(connect), id_(id != nullptr ? id : "") {}

  bool Execute() override {
    T* const found = dictionary_.template FindTObject<T>(id_.c_str(), true);
    if (found == nullptr) return dictionary_.IsWithheld(id_.c_str());
    (target_.*connect_)(*found);
    return true;
  }

 private:
  IConstAppObjectsDictionary const& dictionary_;
  L& target_;
  Connect connect_;
  std::string id_;
};

// The connect operation's result, if any, is not looked at: the object was found and handed over.
template <class L, class T, class R = void>
class TConnectByRefWithIdCommand : public virtual Core::TIReturnCommand<bool> {
 public:
  using Connect = R (L::*)(char const*, T&);
  // `name` (may be null) is what the target receives instead of the id.
  TConnectByRefWithIdCommand(IConstAppObjectsDictionary const& dictionary, L& target, Connect connect,
                             char const* id, char const* name = nullptr)
      : dictionary_(dictionary),
        target_(target),
        connect_(connect),
        id_(id != nullptr ? id : ""),
        name_(name != nullptr ? name : ""),
        hasName_(name != nullptr) {}

  bool Execute() override {
    T* const found = dictionary_.template FindTObject<T>(id_.c_str(), true);
    if (found == nullptr) return dictionary_.IsWithheld(id_.c_str());
    (target_.*connect_)(hasName_ ? name_.c_str() : id_.c_str(), *found);
    return true;
  }

 private:
  IConstAppObjectsDictionary const& dictionary_;
  L& target_;
  Connect connect_;
  std::string id_;
  std::string name_;
  bool hasName_;
};

}  // namespace Omber::AppEngine

/*
 * Stores model objects by id and presents two such dictionaries as one view. The storing class
 * leaves lookup and ownership to the runtime dictionary it wraps, and adds the report of a clash
 * and the test for withheld prefixes. The view stores no objects: it forwards each query to its
 * two dictionaries and keeps only a log of its own.
 */
#include <Omber/AppEngine/SkinModel/AppObjectsDictionary.h>
#include <Omber/Core/CharString.h>

#include <algorithm>
#include <cstring>

namespace Omber::AppEngine {

CAppObjectsDictionary::~CAppObjectsDictionary() {
  // Members are destroyed in reverse order of declaration, so without this call withheld_ would be
  // gone before the objects leave.
  objects_.Clear();
}

Core::IMessageLog* CAppObjectsDictionary::SetMessageLog(Core::IMessageLog* log) {
  Core::IMessageLog* const previous = log_;
  log_ = log;
  return previous;
}

bool CAppObjectsDictionary::AddObject(char const* id, Runtime::IDynamicObject& object,
                                      Core::EOwnership ownership) {
  // Checked before the add: the add deletes a refused owned object, and a null or empty id is no
  // clash to report.
  bool const taken = id != nullptr && *id != '\0' && objects_.FindObject(id) != nullptr;
  if (objects_.AddObject(id, object, ownership)) return true;
  if (taken && log_ != nullptr) {
    Core::CCharString message("'");
    message.Append(id);
    message.Append("' : this object identifier already exists, use another identifier.");
    log_->LogMessage(Core::IMessageLog::kError, message, 0);
  }
  return false;
}

bool CAppObjectsDictionary::IsWithheld(char const* id) const {
  return std::any_of(withheld_.begin(), withheld_.end(), [id](std::string const& prefix) {
    // The prefix "dsp." matches "dsp.gain" but not "dsp", and the comparison is case-sensitive. An
    // empty prefix compares no characters and so matches every id.
    return std::strncmp(id, prefix.c_str(), prefix.size()) == 0;
  });
}

Runtime::IDynamicObject* CAppObjectsDictionary::ExtractObject(char const* id, Core::EOwnership& ownership) {
  return objects_.ExtractObject(id, ownership);
}

// The event relays are built from both dictionaries' providers here, so both dictionaries must be
// fully constructed before the view.
CConstObjectsDictionaryMux::CConstObjectsDictionaryMux(IConstAppObjectsDictionary& first,
                                                       IConstAppObjectsDictionary& second)
    : first_(first),
      second_(second),
      added_(first.GetObjectAddedEvent(), second.GetObjectAddedEvent()),
      willBeRemoved_(first.GetObjectWillBeRemovedEvent(), second.GetObjectWillBeRemovedEvent()) {}

Runtime::IDynamicObject* CConstObjectsDictionaryMux::FindObject(char const* id) const {
  // An id present in both resolves to the first dictionary's object, which hides the second's from
  // lookups; the iterators built below do no such filtering.
  if (Runtime::IDynamicObject* object = first_.FindObject(id)) return object;
  return second_.FindObject(id);
}

namespace {
// The mux of two iterators, or the one that exists.
template <class Mux, class I>
I* Combine(I* first, I* second) {
  // If both are null the result is null too, so a caller may receive no iterator.
  if (first == nullptr) return second;
  if (second == nullptr) return first;
  // kOwned hands both iterators to the mux, leaving the caller a single object to release.
  return new Mux(first, second, Core::kOwned);
}
}  // namespace

Containers::IIterator<Runtime::IDynamicObject>* CConstObjectsDictionaryMux::BuildIterator() {
  return Combine<Containers::TIteratorMux<Runtime::IDynamicObject>>(first_.BuildIterator(),
                                                                    second_.BuildIterator());
}

Containers::IConstIterator<Runtime::IDynamicObject>* CConstObjectsDictionaryMux::BuildConstIterator() const {
  return Combine<Containers::TConstIteratorMux<Runtime::IDynamicObject>>(first_.BuildConstIterator(),
                                                                         second_.BuildConstIterator());
}

Containers::IConstValueIterator<char const*>* CConstObjectsDictionaryMux::BuildIdsConstIterator() const {
  return Combine<Containers::TConstValueIteratorMux<char const*>>(first_.BuildIdsConstIterator(),
                                                                  second_.BuildIdsConstIterator());
}

bool CConstObjectsDictionaryMux::IsWithheld(char const* id) const {
  // FindTObject asks this only after neither dictionary has found the id, so a prefix withheld by
  // one never hides an object held by the other.
  return first_.IsWithheld(id) || second_.IsWithheld(id);
}

Core::IMessageLog* CConstObjectsDictionaryMux::SetMessageLog(Core::IMessageLog* log) {
  // Only the view's log changes, and typed lookups through the view report there; the logs of the
  // two dictionaries stay as they were.
  Core::IMessageLog* const previous = log_;
  log_ = log;
  return previous;
}

}  // namespace Omber::AppEngine

#pragma once
// A detached snapshot of the persistent values of a set of model objects: parameter values,
// curves, surfaces, strings, custom property values, collection sizes, the contents of object
// groups and the persistable metadata of objects. It is taken from any dictionary of model objects
// (ExtractFromObjects), written to and read from any data stream, and put back into a dictionary
// (RestoreToObjects). Objects are recognised only by the writable interfaces they answer through
// CastTo; the data model's default persistence policy, under the applicative context the state
// carries, decides what is taken and what is put back.
//
// Stored form: "version" (5), then each non-empty list of name/value items: "params" (items "p"),
// "curves" ("c"), "surfaces" ("s"), "strings" ("s"), "collectionCounts" ("c", names ending in
// ".count"), "properties" ("p"), "groups" ("g", nested states) and "meta" ("m", names ending in
// ".meta", nested states). A list holds "<prefix>Count" and the items "<prefix>0", "<prefix>1"...
// Reading a stream of an older version leaves the lists that version did not know alone.
//
// Restoring a complete (not incremental) state also resets every object it does not name to its
// info's default (collections and groups excepted); an incremental one touches only what it names.
// Values go through the objects' own setters, so every object notifies by its own rules, in this
// order: collection counts, metadata, groups, defaults, parameters, curves, surfaces, strings,
// custom properties.
//
// Thread safety: no lock. One thread uses a state at a time; copies share their curve, surface
// and property values and init commands through atomic reference counts, so a copy may be handed
// to another thread. ExtractFromObjects and RestoreToObjects run on the thread of the objects.

#include <Omber/Containers/NamedAttributes.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/Math/Function.h>
#include <Omber/Runtime/DynamicObjectsDictionary.h>
#include <Omber/Serialization/DeSerializeProbe.h>
#include <Omber/Serialization/SerializableNamedValue.h>
#include <Omber/Serialization/TypeSerializer.h>

#include <cstddef>
#include <vector>

namespace Omber::AppEngine {

// A named curve, surface or property value of a state. A value that cannot be read (a type that
// no registered factory builds, content that fails) reads as null, so that one unknown value does
// not cost the rest of the state; the restore then leaves that object as it is.
template <class T>
class TModelStateTypedElement : public Serialization::TSerializableNamedTypedPointer<T> {
 public:
  using Base = Serialization::TSerializableNamedTypedPointer<T>;
  using Base::Base;

  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override {
    if (Base::DeSerializeFrom(stream)) return true;
    char* name = nullptr;
    if (!stream.ReadAttribute("name", name)) return false;
    delete[] name;
    struct CIgnore : Serialization::IDeSerialize {
      bool DeSerializeFrom(Serialization::IReadDataStream const&) override { return true; }
    } ignore;
    Serialization::CDeSerializeProbe probe(ignore);
    stream.ReadAttribute("value", probe);
    if (!probe.HasRun()) return false;
    this->SetObject(nullptr);
    return true;
  }
};

class CModelState : public virtual Serialization::ISerializable {
 public:
  using ParamElement = Serialization::TSerializableNamedValue<double>;
  using CurveElement = TModelStateTypedElement<Math::IFunction>;
  using SurfaceElement = TModelStateTypedElement<Math::IBinaryFunction>;
  using StringElement = Serialization::TSerializableNamedValue<char*>;
  using PropertyElement = TModelStateTypedElement<DataModel::Objects::IDynamicPropertyValue>;
  using CountElement = Serialization::TSerializableNamedValue<int>;
  using StateElement = Serialization::TSerializableNamedValue<CModelState>;

  static constexpr int kVersion = 5;

  // The init factory (may be null, not owned) prepares the custom property values the state reads
  // and restores.
  explicit CModelState(DataModel::Objects::ICustomPropertyInitFactory const* initFactory = nullptr);
  CModelState(CModelState const& other);
  CModelState& operator=(CModelState const& other);
  ~CModelState() override;

  // Empties the lists, both flags and the context; keeps the init factory.
  void Clear();
  // Sorts each list by name, bytewise (stable).
  void Sort();
  void SetCustomPropertiesInitFactory(DataModel::Objects::ICustomPropertyInitFactory const* initFactory);

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Updates the lists from the stream (see the header comment). False when a list that the
  // stream holds cannot be read from a complete stream; the lists then keep what was read.
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

  // Replaces the content with the persistent values of `objects` under `context` (may be null).
  void ExtractFromObjects(Runtime::IConstDynamicObjectsDictionary const& objects,
                          Containers::IConstNamedAttributes const* context, bool incremental);
  // Applies the state to `objects`.
  void RestoreToObjects(Runtime::IConstDynamicObjectsDictionary& objects) const;
  // Gives the property elements fresh init commands that no property info is connected to.
  void DisconnectFromModel();

  // The values the state holds: the items of all its lists, each nested group or metadata state
  // counting as one item plus the values it holds.
  std::size_t GetValueCount() const;

  bool IsIncremental() const { return incremental_; }
  Containers::IConstNamedAttributes const& GetContext() const { return context_; }
  std::vector<ParamElement> const& GetParams() const { return params_; }
  std::vector<CurveElement> const& GetCurves() const { return curves_; }
  std::vector<SurfaceElement> const& GetSurfaces() const { return surfaces_; }
  std::vector<StringElement> const& GetStrings() const { return strings_; }
  std::vector<PropertyElement> const& GetProperties() const { return properties_; }
  std::vector<CountElement> const& GetCollectionCounts() const { return collectionCounts_; }
  std::vector<StateElement> const& GetGroups() const { return groups_; }
  std::vector<StateElement> const& GetMetadata() const { return metadata_; }

 private:
  std::vector<ParamElement> params_;
  std::vector<CurveElement> curves_;
  std::vector<SurfaceElement> surfaces_;
  std::vector<StringElement> strings_;
  // Restoring connects the elements' init commands, so a const state updates them.
  mutable std::vector<PropertyElement> properties_;
  std::vector<CountElement> collectionCounts_;
  std::vector<StateElement> groups_;
  std::vector<StateElement> metadata_;
  DataModel::Objects::ICustomPropertyInitFactory const* initFactory_;
  mutable bool connected_ = false;
  Containers::CNamedAttributes context_;
  bool incremental_ = false;
  // The version of the stored form the lists came from: a list it predates stands for nothing.
  int version_ = kVersion;
};

}  // namespace Omber::AppEngine

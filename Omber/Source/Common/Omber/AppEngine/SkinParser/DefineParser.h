#pragma once
// CDefineParser: the element definitions of one skin parser. Inside a DEFINE
// element every element defines its own name as its "base_type" with preset
// attributes; an element of a defined name is then processed as its base type
// with its own attributes completed by the definition's. Inside UNDEFINE every
// element removes the definition of its name.
//
// Thread safety: none; one thread at a time (the parser's). Not real-time safe.

#include <Omber/AppEngine/SkinParser/OwningCharHashMap.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/Serialization/DataStream.h>

namespace Omber::AppEngine {

class CDefineParser : public virtual Serialization::ISerializable {
 public:
  // `log` (not owned) may be null: the messages are then dropped.
  explicit CDefineParser(Core::IMessageLog* log);
  CDefineParser(CDefineParser const&) = delete;
  CDefineParser& operator=(CDefineParser const&) = delete;
  ~CDefineParser() override;

  // Records `name` as a definition; a name already defined loses its old
  // definition first (Warning), even when the new one is refused.
  virtual void startElement(char const* name, Containers::IConstNamedAttributes const& attributes);
  // Checks and stores one definition: Error and nothing stored without
  // "base_type" or when "base_type" equals the name.
  virtual void AddElement(char const* name, Containers::IConstNamedAttributes const& attributes);

  // When `name` is defined: completes `attributes` with the definition's
  // attributes that it lacks (base_type included) and returns the base type (owned by the
  // definition); else null and `attributes` unchanged.
  char const* FindAndMergeElement(char const* name, Containers::INamedAttributes& attributes) const;
  // The base type of the definition of `name`, or null.
  char const* FindElement(char const* name) const;
  void RemoveDefinition(char const* name);
  void Reset();
  int GetCount() const { return static_cast<int>(definitions_.size()); }

  // "itemsCount", then "item0", "item1", ... each holding "name" and "value"
  // (the attributes).
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Adds the stored definitions; a name already defined keeps its
  // definition. Stops with false at the first item that does not read.
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

 private:
  void Log(Core::IMessageLog::EMessageType type, char const* name, char const* text) const;

  Core::IMessageLog* log_;
  TOwningCharHashMap<Containers::CNamedAttributes> definitions_;
};

}  // namespace Omber::AppEngine

#pragma once
// The element-event interfaces through which the skin parser, the template
// engine and the tag recorders hand elements to one another.
//
// IParserElementHandler receives one element start or end at a time (the skin
// parser implements it, CSkinParserToXmlString re-emits what it receives).
// IParsedTemplate is a recorded element tree; its instances replay it into a
// handler element by element, pausing at the inner-content placeholder.
//
// Thread safety: none; handlers, templates and instances belong to the thread
// of the parser that uses them. Not real-time safe.

#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/CharString.h>
#include <Omber/Serialization/DataStream.h>

#include <cstddef>

namespace Omber::AppEngine {

class IParserElementHandler {
 public:
  // One element start with its attributes, which the handler may change
  // (variable expansion, merged definitions). The result tells whether the
  // element was handled without failure.
  virtual bool StartElement(char const* name, Containers::INamedAttributes& attributes) = 0;
  virtual bool EndElement(char const* name) = 0;
  // Replaces, in `text` (the value of attribute `attribute` of the element
  // `element` that a template replays), every "$name$" of the template's
  // `parameters`. The default replaces without bound; the skin parser bounds
  // the result and stops its load when it grows too long.
  virtual void ExpandParameters(char const* element, char const* attribute,
                                Containers::IConstNamedAttributes const& parameters, Core::CCharString& text);
  virtual ~IParserElementHandler() = default;
};

class IParsedTemplateInstance {
 public:
  // Replays the recorded body into the instance's handler until the
  // inner-content placeholder or the end; true when the whole body was
  // replayed.
  virtual bool Resume() = 0;
  // `result` receives a new[] copy of `text` (the caller frees it) in which
  // every "$name$" of the instance's parameters is replaced; false, with a
  // null result, when that copy would be longer than `limit` characters.
  virtual bool ReplaceVariables(char const* text, std::size_t limit, char*& result) const = 0;
  virtual ~IParsedTemplateInstance() = default;
};

class IParsedTemplate {
 public:
  // A new instance, owned by the caller, whose parameters are the template's
  // defaults overridden by `attributes`; nothing is replayed yet. The
  // template must outlive its instances.
  virtual IParsedTemplateInstance* CreateInstance(Containers::IConstNamedAttributes const& attributes,
                                                  IParserElementHandler& handler) const = 0;
  // The number of live instances of this template.
  virtual int GetRecursionDepth() const = 0;
  virtual ~IParsedTemplate() = default;
};

class IParsedTemplatesMap : public virtual Serialization::ISerializable {
 public:
  // The template of that id, kept by the map, or null.
  virtual IParsedTemplate* FindTemplate(char const* id) const = 0;
  // Removes the template of that id from the map and hands it to the caller,
  // who deletes it; null when there is none.
  virtual IParsedTemplate* FindAndDetachTemplate(char const* id) = 0;
};

}  // namespace Omber::AppEngine

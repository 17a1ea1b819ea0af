#pragma once
// The object file's form: the value of one model object kept as an XML document with the root
// "Export" (any root is accepted on reading) holding
//   "applicative_type"  the application that wrote it (may be empty);
//   "data_type"         the type id of the object's main read-only interface
//                       (DataModelUtils::GetModelObjectMainConstType);
//   "content"           the object's value and metadata in the data-model value form.
// The skin's save-object and load-object actions and file drops write and read it.
//
// Thread safety: none of its own; the thread that owns the object (its value writer and reader
// take the object's locks). Not real-time safe.

#include <Omber/Runtime/DynamicObject.h>
#include <Omber/Serialization/XmlDataObject.h>

#include <cstddef>

namespace Omber::AppEngine::ObjectExport {

// Writes the object's export into `document` (an "Export" root in the attribute layout), the
// value written under the "ApplicativeContext" `saveContext` when it is not empty (a value that
// is not persistent in that context is left out). False, with the document incomplete, for an
// object without a main read-only interface or a write that failed.
bool Write(Runtime::IDynamicObject const& object, char const* applicativeType, char const* saveContext,
           Serialization::CXmlDataObject& document);

// Reads the text of an object file into the object, under the "ApplicativeContext"
// `loadContext` when it is not empty. Refused (false, the object untouched) for a text that is
// not one XML element, for a "data_type" other than the object's main type when both exist, and,
// when the file or the object has no data type, for an "applicative_type" other than
// `applicativeType` when both are given. Otherwise the result of the value reader; when it fails
// (a value it cannot read, for instance), the object's value and metadata are put back as they
// were.
bool Read(char const* text, std::size_t size, Runtime::IDynamicObject& object, char const* applicativeType,
          char const* loadContext);

// Reads the attribute "content" of the stream into the object with the default persistence
// policy (the stream's metadata naming the context); when that fails, the object's value and
// metadata are put back as they were. The clipboard's object form reads its payload so.
bool ReadContent(Serialization::IReadDataStream const& stream, Runtime::IDynamicObject& object);

}  // namespace Omber::AppEngine::ObjectExport

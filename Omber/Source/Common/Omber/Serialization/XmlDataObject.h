// CXmlDataObject: an XML document of its own and a data stream over its root
// element (CXmlBaseDataObject), with loading and saving of files and texts.
// Plug-in states and ".preset" files (root "Preset"), settings, models and the
// object clipboard's payload are kept in it.
//
// The document processes entities and preserves white space. Texts are UTF-8.
// Printing writes carriage returns, and the white space of a text made only of
// white space, as character references, which the parser gives back exactly.
// SaveToString prints compactly (the declaration immediately followed by the
// root element); SaveFile indents by four spaces per level and ends with a line
// break. A failed load leaves an object without element, on which every read
// and write fails until the next successful load.
//
// One thread at a time; not real-time safe.
#pragma once

#include <Omber/Serialization/XmlBaseDataObject.h>

#include <cstddef>
#include <string>

namespace tinyxml2 {
class XMLDocument;
}

namespace Omber::Serialization {

// The largest text a document is loaded from (a file or a string), the bound
// of skin and object files too, and the most nodes (elements, attributes,
// texts and other markup) it may hold: states, presets, settings and the
// clipboard's payload are outside input, and one past either bound is refused
// whole before it is parsed. The nodes bound what the parsed document takes
// (about 150 bytes a node).
constexpr unsigned long long kMaxXmlTextSize = 64ull << 20;
constexpr unsigned long kMaxXmlNodes = 1ul << 20;

// Owns one document.
class CXmlDocHolder {
 public:
  // An empty document.
  CXmlDocHolder();
  // A document holding the declaration (version "1.0", encoding "UTF-8") and an
  // empty root element of that name.
  explicit CXmlDocHolder(char const* rootName);
  CXmlDocHolder(CXmlDocHolder const&) = delete;
  CXmlDocHolder& operator=(CXmlDocHolder const&) = delete;
  virtual ~CXmlDocHolder();

  tinyxml2::XMLDocument& GetDocument() const { return *document_; }

 private:
  tinyxml2::XMLDocument* document_;
};

class CXmlDataObject : public CXmlDocHolder, public CXmlBaseDataObject {
 public:
  // A new document with the declaration and an empty root of that name; no
  // metadata; not incremental.
  CXmlDataObject(char const* rootName, EStorageType layout);
  // Takes the source's layout, metadata and flag and a copy of its document
  // (through its text); the root keeps the source's name.
  CXmlDataObject(CXmlDataObject const& other);
  CXmlDataObject& operator=(CXmlDataObject const&) = delete;
  ~CXmlDataObject() override;

  // Clears the document and parses the file; its one root element, whatever
  // its name, becomes the view's element. Only a regular file of at most
  // kMaxXmlTextSize bytes is read (opened without blocking, checked before a
  // byte is read): a FIFO, a device or a link to one fails at once. True when the text is one
  // well-formed element (with a declaration, comments and a document type
  // around it at most); anything after the root but comments (a second root,
  // text, an end tag that closes nothing) fails. GetLoadError tells why.
  bool LoadFile(char const* path);
  // The same from a text of the given length (at most kMaxXmlTextSize); a
  // length of all ones (-1) means up to the terminating zero.
  bool LoadFromString(char const* text, unsigned long length = static_cast<unsigned long>(-1));
  // Why the last load failed (without the file's name: "not a regular file",
  // "larger than the limit of 64 MiB", "not well-formed: ..."); the empty
  // text after a successful one.
  char const* GetLoadError() const { return loadError_.c_str(); }
  // Writes the document indented; true when the file was written whole.
  bool SaveFile(char const* path) const;
  // The compact text as a new[] buffer that the caller frees; always true.
  bool SaveToString(char*& text) const;
  // Replaces the whole document by the declaration and an empty root of that
  // name, and points the view at it.
  void Reset(char const* rootName);

 private:
  // Parses the text into the cleared document and points the view at its
  // root when it is whole; a `source` holding the text is released once it
  // is no longer needed.
  bool Load(char const* text, size_t length, std::string* source);

  std::string loadError_;
};

}  // namespace Omber::Serialization

// CXmlBaseDataObject: a read-write data stream over one element of an XML
// document that somebody else owns, in one of three layouts:
//
//   kXmlAttributes     a value N is the attribute N of the element; a nested
//                      object N is a child element N, its values again attributes.
//   kXmlElements       a value N is a child element N holding the value's text; a
//                      nested object N is a child element N with child elements.
//   kXmlTypedElements  a value N is a child element named after its type
//                      ("BOOL", "INTEGER", "INTEGER64", "FLOAT", "DOUBLE", "STRING",
//                      "DATA") with the attribute name="N"; a nested object is an
//                      "OBJECT" element with name="N".
//
// Value texts: bools "1"/"0"; integers in decimal; floats with 11 and doubles
// with 20 significant digits in the shortest of fixed and exponent form
// ("%.11g"/"%.20g", always in the C locale); texts as they stand, white space
// included; byte blocks as Base64 (an empty block is the empty text). These
// texts are stored in presets and states and must not change.
//
// Reading fails (false, output untouched) when the value is absent or its text
// is not a value of the kind asked for: a number that does not parse, a bool
// other than "1"/"0", text that is not Base64.
//
// Lookups cost the same whatever an element holds: an element with many
// attributes or children is indexed by name at its first lookup (the index is
// dropped at every write), so reading a state whose element carries 100,000
// extra attributes costs one pass over them.
//
// An element whose start tag has more than kAttributesPerElementNode
// attributes is held as the element with the first ones and leading empty
// child elements named kMoreAttributesElement carrying the others, in their
// order (the XML library checks each attribute against all earlier ones of
// its node when parsing, which is quadratic in one node's attributes). Every
// lookup, deletion and the printer treat those children as part of their
// element's start tag; a document that names such an element itself does not
// load, and no write takes the name.
//
// A view lives no longer than the document of its element; nested views exist
// only during one nested read or write. One thread at a time; not real-time
// safe.
#pragma once

#include <Omber/Serialization/DataStream.h>

#include <cstddef>
#include <memory>

namespace tinyxml2 {
class XMLElement;
class XMLNode;
}  // namespace tinyxml2

namespace Omber::Serialization {

// Attributes kept in one node of the XML library, and the name of the child
// elements that carry the rest of a larger start tag (a name beginning with
// "xml", which XML keeps for itself).
constexpr std::size_t kAttributesPerElementNode = 32;
constexpr char kMoreAttributesElement[] = "xml-more-attributes";
// Whether the node is one of those children (the printer and the views skip them).
bool IsMoreAttributes(tinyxml2::XMLNode const* node);

class CXmlBaseDataObject : public virtual IReadWriteDataStream {
 public:
  enum EStorageType {
    kXmlAttributes = 0,
    kXmlElements = 1,
    kXmlTypedElements = 2,
  };

  // A view over an existing element (not owned; null makes every operation
  // fail). The metadata is not owned.
  CXmlBaseDataObject(tinyxml2::XMLElement* element, EStorageType layout,
                     Containers::IConstNamedAttributes const* metadata, bool incremental);
  CXmlBaseDataObject(CXmlBaseDataObject const&) = delete;
  CXmlBaseDataObject& operator=(CXmlBaseDataObject const&) = delete;
  ~CXmlBaseDataObject() override;

  bool IsIncremental() const override;
  bool ReadAttribute(char const* name, bool& value) const override;
  bool ReadAttribute(char const* name, int& value) const override;
  bool ReadAttribute(char const* name, long long& value) const override;
  bool ReadAttribute(char const* name, float& value) const override;
  bool ReadAttribute(char const* name, double& value) const override;
  // A new[] copy of the text (an empty one when the value has no text).
  bool ReadAttribute(char const* name, char*& value) const override;
  // The decoded bytes as a new[] block (null and 0 for an empty block).
  bool ReadAttribute(char const* name, unsigned char*& data, int& size) const override;
  bool ReadAttribute(char const* name, unsigned char*& data, unsigned long& size) const override;
  // Opens a nested view (same layout, metadata and flag) over the child found
  // for the name and returns the object's DeSerializeFrom result. False below
  // kMaxNestedObjectsDepth nested views.
  bool ReadAttribute(char const* name, IDeSerialize& object) const override;
  bool ReadBinaryAttribute(char const* name, unsigned char* buffer, unsigned long& size) const override;
  Containers::IConstNamedAttributes const* GetReadMetadata() const override;

  // kXmlAttributes: the element has the attribute or a child element of that
  // name; the other layouts: a child is found for the name.
  virtual bool HasAttribute(char const* name) const;

  // Every write first deletes the name, so a rewritten value moves to the end
  // of its element. In kXmlAttributes and kXmlElements the name becomes an
  // attribute or element name and must be a valid XML name, else the write
  // fails; kXmlTypedElements stores any text as a name.
  bool WriteAttribute(char const* name, bool const& value) override;
  bool WriteAttribute(char const* name, int const& value) override;
  bool WriteAttribute(char const* name, long long const& value) override;
  bool WriteAttribute(char const* name, float const& value) override;
  bool WriteAttribute(char const* name, double const& value) override;
  // A null text is stored as the empty text.
  bool WriteAttribute(char const* name, char const* value) override;
  bool WriteAttribute(char const* name, unsigned char const* data, unsigned long size) override;
  // Appends the child and lets the object write itself into a nested view;
  // the child stays even when that fails. Below kMaxNestedObjectsDepth nested
  // views (which the reader would refuse) nothing is appended: false.
  bool WriteAttribute(char const* name, ISerialize const& object) override;
  Containers::IConstNamedAttributes const* GetWriteMetadata() const override;

  // kXmlAttributes removes the attribute; every layout then removes the first
  // child found for the name. True when there is an element.
  virtual bool DeleteAttribute(char const* name);
  // Removes every attribute (kXmlAttributes) and every child node.
  virtual void Empty();

  void SetMetadata(Containers::IConstNamedAttributes const* metadata) { metadata_ = metadata; }
  EStorageType GetStorageType() const { return layout_; }
  // The raw text of a value (attribute value or child text), or null.
  char const* GetCharValue(char const* name) const;
  // The element's name; null without an element.
  char const* GetName() const;

 protected:
  void SetElement(tinyxml2::XMLElement* element) {
    element_ = element;
    ForgetIndex();
  }
  tinyxml2::XMLElement* GetElement() const { return element_; }

 private:
  struct CIndex;
  // The index of a large element, built at the first lookup; null for a
  // small one.
  CIndex const* Index() const;
  void ForgetIndex() const;
  tinyxml2::XMLElement* FindChild(char const* name) const;
  // The attribute's text in the element's start tag, or null.
  char const* FindAttribute(char const* name) const;
  // Stores a value's text in the layout; typeName is the kXmlTypedElements
  // element name.
  bool WriteText(char const* name, char const* text, char const* typeName);
  template <class T>
  bool ReadNumber(char const* name, T& value) const;
  template <class T>
  bool WriteNumber(char const* name, T value, char const* typeName);
  bool ReadBytes(char const* name, unsigned char*& data, unsigned long& size) const;

  tinyxml2::XMLElement* element_;
  EStorageType layout_;
  Containers::IConstNamedAttributes const* metadata_;
  bool incremental_;
  // Nested views between this one and the top-level view.
  int depth_ = 0;
  mutable std::unique_ptr<CIndex> index_;
  mutable bool indexChecked_ = false;
};

}  // namespace Omber::Serialization

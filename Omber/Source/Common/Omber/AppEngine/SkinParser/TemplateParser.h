#pragma once
// Recording and replaying of element trees for the skin language.
//
// CTemplateParser records element trees into templates kept by id: a
// definition opens with StartTemplate (the "id" attribute names it, the other
// attributes are the parameters' defaults), every element inside goes to
// startElement / endElement, and EndTemplate closes it. One element named like
// the placeholder tag marks where an instance element's own children go.
// Templates replay themselves into an IParserElementHandler through their
// instances; "$name$" in the recorded attribute values is replaced by the
// instance's parameters while replaying (never in element names).
//
// The skin parser uses three of them: the TEMPLATE definitions ("TEMPLATE",
// placeholder "TEMPLATE_INNER_CONTENT"), the REPEAT body ("REPEAT", no
// placeholder) and tag recording for other parts (no tags).
//
// Thread safety: none; one thread at a time (the parser's). Not real-time safe.
// Life cycle: a template must outlive its instances; templates live until
// Reset, FindAndDetachTemplate or destruction of the parser.

#include <Omber/AppEngine/SkinParser/OwningCharHashMap.h>
#include <Omber/AppEngine/SkinParser/ParserElementHandler.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/Serialization/DataStream.h>

#include <memory>
#include <vector>

namespace Omber::AppEngine {

class CParsedTemplateNodeInstance;
class CParsedTemplateRootNodeInstance;

// One recorded element: its name and attributes as written (nothing expanded
// or merged), its children, and whether it is the inner-content placeholder.
class CTemplateNode : public virtual Serialization::ISerializable {
 public:
  CTemplateNode(char const* name, Containers::IConstNamedAttributes const* attributes, bool contentNode);
  CTemplateNode(CTemplateNode const&) = delete;
  CTemplateNode& operator=(CTemplateNode const&) = delete;
  ~CTemplateNode() override;

  // Writes "name", "contentNode", "attributes", "childrenCount" and the
  // children as "child0", "child1", ...; the result is the conjunction of the
  // four fields (children are not counted).
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Reads the four fields, then, when they all read and the count is at
  // least 1, every child; a child that fails is dropped and makes the result
  // false.
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

  // Starts the replay of this node into `handler`: null when it completed at
  // once, else the paused replay, owned by the caller.
  virtual CParsedTemplateNodeInstance* InstantiateNode(Containers::IConstNamedAttributes const& variables,
                                                       IParserElementHandler& handler) const;

  char const* GetName() const { return name_; }
  Containers::CNamedAttributes const& GetAttributes() const { return attributes_; }
  bool IsContentNode() const { return contentNode_; }
  int GetChildrenCount() const { return static_cast<int>(children_.size()); }
  CTemplateNode const& GetChild(int index) const { return *children_[static_cast<std::size_t>(index)]; }
  // Takes ownership of `child` and appends it.
  void AddChild(CTemplateNode* child);

 protected:
  void SetName(char const* name) { name_ = name; }
  Containers::CNamedAttributes& GetAttributes() { return attributes_; }

 private:
  Core::CCharString name_;
  Containers::CNamedAttributes attributes_;
  std::vector<std::unique_ptr<CTemplateNode>> children_;
  bool contentNode_ = false;
};

// The root of one template: its name is the id, its attributes the
// parameters' defaults; it counts its live instances.
class CTemplateRootNode : public CTemplateNode, public virtual IParsedTemplate {
 public:
  // `attributes` are those of the defining element; "id" is left out.
  CTemplateRootNode(char const* id, Containers::IConstNamedAttributes const* attributes);

  IParsedTemplateInstance* CreateInstance(Containers::IConstNamedAttributes const& attributes,
                                          IParserElementHandler& handler) const override;
  int GetRecursionDepth() const override { return recursionDepth_; }

 private:
  friend class CParsedTemplateRootNodeInstance;
  mutable int recursionDepth_ = 0;
};

class CTemplateParser {
 public:
  // The templates by id; the first definition of an id stays.
  class CTemplatesMap : public virtual IParsedTemplatesMap {
   public:
    CTemplatesMap() = default;
    CTemplatesMap(CTemplatesMap const&) = delete;
    CTemplatesMap& operator=(CTemplatesMap const&) = delete;

    IParsedTemplate* FindTemplate(char const* id) const override;
    IParsedTemplate* FindAndDetachTemplate(char const* id) override;
    // "itemsCount", then "item0", "item1", ... each holding "name" (the id)
    // and "value" (the root node).
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    // Adds the stored templates; an id already defined keeps its template.
    // Stops with false at the first item that does not read.
    bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

    // Takes ownership of `root`; false (and `root` deleted) when the id is taken.
    bool Add(char const* id, CTemplateRootNode* root) { return templates_.Add(id, root); }
    void Clear() { templates_.DeleteAll(); }
    int GetCount() const { return static_cast<int>(templates_.size()); }

   private:
    TOwningCharHashMap<CTemplateRootNode> templates_;
  };

  // Null tags are taken as empty; `log` (not owned) may be null.
  CTemplateParser(char const* templateTag, char const* placeholderTag, Core::IMessageLog* log);
  CTemplateParser(CTemplateParser const&) = delete;
  CTemplateParser& operator=(CTemplateParser const&) = delete;
  virtual ~CTemplateParser();

  // Opens a definition for the element that starts it: Error and false when
  // "id" is missing or already defined (the body is then not recorded).
  virtual bool StartTemplate(Containers::IConstNamedAttributes const& attributes);
  // Closes the open definition; always true.
  virtual bool EndTemplate();
  // Records an element of the open definition (and counts nested elements
  // named like the template tag, also when no definition is open).
  virtual void startElement(char const* name, Containers::IConstNamedAttributes const& attributes);
  // Closes the innermost recorded element.
  virtual void endElement(char const* name);
  // Creates and opens the root of a definition; false when the id is taken.
  virtual bool AddTemplate(char const* id, Containers::IConstNamedAttributes const& attributes);

  // Deletes every template and forgets the open definition.
  void Reset();

  IParsedTemplatesMap& GetTemplates() { return templates_; }
  IParsedTemplatesMap const& GetTemplates() const { return templates_; }

  // Whether the end tag `name` closes the element that opened the definition
  // (rather than an element inside it).
  bool IsDefinitionEnd(char const* name) const;

 private:
  CTemplatesMap templates_;
  Core::IMessageLog* log_;
  std::vector<CTemplateNode*> openNodes_;
  Core::CCharString templateTag_;
  Core::CCharString placeholderTag_;
  bool placeholderSeen_ = false;
  int nesting_ = 0;
};

}  // namespace Omber::AppEngine

/*
 * Records element trees as templates and replays them into a handler with parameters substituted.
 * While recording, a stack of open nodes leads from the template's root to the innermost element:
 * each start appends a node to the top one and each end pops it. Replay walks the finished tree
 * through instance objects that can stop at the placeholder and go on at the next Resume, so the
 * caller can insert its own content in between. The tree itself is not changed by a replay;
 * cursor, paused child and variables live in the instances. Templates can also be written to and
 * read from a data stream.
 */
#include <Omber/AppEngine/SkinParser/TemplateParser.h>

#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/Serialization/NamedAttributesSerializer.h>
#include <Omber/Serialization/SerializableNamedValue.h>

#include <cstring>
#include <string>

namespace Omber::AppEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;

namespace {

// Writer and reader both build their keys here, so they agree: base "child" and index 2 give
// "child2".
std::string IndexedKey(char const* base, int index) {
  return base + std::to_string(index);
}

// Copies every attribute of `source` into `destination` except `skipped`.
void CopyAttributes(IConstNamedAttributes const& source, CNamedAttributes& destination, char const* skipped) {
  NamedAttributesUtils::ForEachAttribute(source, [&](char const* name, char const* value) {
    // A null `skipped` copies everything; otherwise the name must match exactly, case included.
    if (!skipped || std::strcmp(name, skipped) != 0) destination.SetAttribute(name, value);
  });
}

}  // namespace

// The default expansion ignores the element and attribute names the replay passes in and treats
// all values alike.
void IParserElementHandler::ExpandParameters(char const*, char const*,
                                             IConstNamedAttributes const& parameters,
                                             Core::CCharString& text) {
  NamedAttributesUtils::ReplaceVariables(parameters, text, '$');
}

// The replay of one recorded node: its start (attributes substituted), its
// children in order, pausing wherever a child pauses, then its end.
class CParsedTemplateNodeInstance {
 public:
  // Only references are kept, so handler and node must outlive the instance.
  CParsedTemplateNodeInstance(IParserElementHandler& handler, CTemplateNode const& node)
      : handler_(handler), node_(node) {}
  CParsedTemplateNodeInstance(CParsedTemplateNodeInstance const&) = delete;
  CParsedTemplateNodeInstance& operator=(CParsedTemplateNodeInstance const&) = delete;
  virtual ~CParsedTemplateNodeInstance() = default;

  // True when the node's end has been replayed.
  virtual bool ResumeNode(IConstNamedAttributes const& variables) {
    // A paused node is resumed through this same method, so the flag keeps its start from being
    // sent twice.
    if (!started_) {
      started_ = true;
      CNamedAttributes attributes;
      NamedAttributesUtils::ForEachAttribute(node_.GetAttributes(), [&](char const* name, char const* value) {
        Core::CCharString text(value);
        // A null value is not expanded and is passed on as null, not as empty text.
        if (value) handler_.ExpandParameters(node_.GetName(), name, variables, text);
        attributes.SetAttribute(name, value ? text.GetChar() : nullptr);
      });
      handler_.StartElement(node_.GetName(), attributes);
    }
    // The end is held back while a descendant is paused, so content inserted at the placeholder
    // lands inside this element.
    if (!ResumeChildren(variables)) return false;
    handler_.EndElement(node_.GetName());
    return true;
  }

 protected:
  // Replays the children from the cursor on; true when none is paused.
  bool ResumeChildren(IConstNamedAttributes const& variables) {
    // The paused child must finish before the cursor moves on, or its later siblings would be
    // replayed ahead of its end. With children A, placeholder, B, the first call replays A, stops
    // with the cursor at 2 and returns false; the second drops the placeholder, replays B and
    // returns true.
    if (pending_ && pending_->ResumeNode(variables)) pending_.reset();
    while (!pending_ && cursor_ < node_.GetChildrenCount()) {
      pending_.reset(node_.GetChild(cursor_++).InstantiateNode(variables, handler_));
    }
    return !pending_;
  }

  IParserElementHandler& handler_;
  CTemplateNode const& node_;

 private:
  // Index of the next child to start; it is already past the paused one.
  int cursor_ = 0;
  // The one paused child, if any. Each level holds its own, so the chain of these leads down to
  // the placeholder.
  std::unique_ptr<CParsedTemplateNodeInstance> pending_;
  bool started_ = false;
};

// The placeholder: replays nothing and lets the instance pause there once.
class CParsedTemplateContentNodeInstance : public CParsedTemplateNodeInstance {
 public:
  using CParsedTemplateNodeInstance::CParsedTemplateNodeInstance;
  // The pause comes from this object being handed to the parent without having been resumed; the
  // next resume gets true at once and moves on. No start or end is sent for the placeholder
  // itself.
  bool ResumeNode(IConstNamedAttributes const&) override { return true; }
};

class CParsedTemplateRootNodeInstance : private CParsedTemplateNodeInstance,
                                        public virtual IParsedTemplateInstance {
 public:
  // Defaults go in first and the instance's attributes over them, so a default size="10" gives way
  // to size="20". Nothing is replayed until Resume.
  CParsedTemplateRootNodeInstance(CTemplateRootNode const& root, IConstNamedAttributes const& attributes,
                                  IParserElementHandler& handler)
      : CParsedTemplateNodeInstance(handler, root), root_(root), variables_(root.GetAttributes()) {
    // Paired with the destructor, so the root's depth counts the instances alive now, paused ones
    // included.
    ++root_.recursionDepth_;
    CopyAttributes(attributes, variables_, nullptr);
  }
  ~CParsedTemplateRootNodeInstance() override { --root_.recursionDepth_; }

  // Goes straight to the children: the root stands for the definition, and its start and end are
  // never sent to the handler.
  bool Resume() override { return ResumeChildren(variables_); }

  bool ReplaceVariables(char const* text, std::size_t limit, char*& result) const override {
    Core::CCharString copy(text);
    // Stays null when the expanded text exceeds the limit and false is returned.
    result = nullptr;
    if (NamedAttributesUtils::ReplaceVariables(variables_, copy, '$', limit) ==
        NamedAttributesUtils::EReplaceResult::kTooLong)
      return false;
    result = copy.Copy();
    return true;
  }

 private:
  CTemplateRootNode const& root_;
  CNamedAttributes variables_;
};

// --- CTemplateNode ---------------------------------------------------------

CTemplateNode::CTemplateNode(char const* name, IConstNamedAttributes const* attributes, bool contentNode)
    : name_(name), contentNode_(contentNode) {
  if (attributes) CopyAttributes(*attributes, attributes_, nullptr);
}

CTemplateNode::~CTemplateNode() = default;

void CTemplateNode::AddChild(CTemplateNode* child) {
  children_.emplace_back(child);
}

CParsedTemplateNodeInstance* CTemplateNode::InstantiateNode(IConstNamedAttributes const& variables,
                                                            IParserElementHandler& handler) const {
  // A placeholder is returned unresumed, which is what makes its parent pause.
  if (contentNode_) return new CParsedTemplateContentNodeInstance(handler, *this);
  auto instance = std::make_unique<CParsedTemplateNodeInstance>(handler, *this);
  // A node without a placeholder below it completes here and its instance is freed; null tells the
  // parent's loop to take the next child.
  if (instance->ResumeNode(variables)) return nullptr;
  return instance.release();
}

bool CTemplateNode::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool const name = stream.WriteAttribute("name", name_.GetChar());
  bool const content = stream.WriteAttribute("contentNode", contentNode_);
  bool const attributes =
      stream.WriteAttribute("attributes", Serialization::CNamedAttributesSerializer(attributes_));
  int const count = GetChildrenCount();
  bool const countWritten = stream.WriteAttribute("childrenCount", count);
  for (int i = 0; i < count; ++i) stream.WriteAttribute(IndexedKey("child", i).c_str(), *children_[i]);
  return name && content && attributes && countWritten;
}

bool CTemplateNode::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  char* name = nullptr;
  bool const nameRead = stream.ReadAttribute("name", name);
  // Done only after a successful read, so a failed one leaves the name as it was.
  if (nameRead) name_.Attach(name);
  bool const contentRead = stream.ReadAttribute("contentNode", contentNode_);
  Serialization::CNamedAttributesDeSerializer attributes(attributes_);
  bool const attributesRead = stream.ReadAttribute("attributes", attributes);
  int count = 0;
  bool const countRead = stream.ReadAttribute("childrenCount", count);
  if (!(nameRead && contentRead && attributesRead && countRead)) return false;
  // Children are read while the stream holds them: a stored count past them
  // fails at the first missing one instead of being walked to its end.
  for (int i = 0; i < count; ++i) {
    auto child = std::make_unique<CTemplateNode>(nullptr, nullptr, false);
    // With a stored count of 3 and "child1" missing, child0 stays in the node and the result is
    // false.
    if (!stream.ReadAttribute(IndexedKey("child", i).c_str(), *child)) return false;
    children_.push_back(std::move(child));
  }
  return true;
}

// --- CTemplateRootNode -----------------------------------------------------

CTemplateRootNode::CTemplateRootNode(char const* id, IConstNamedAttributes const* attributes)
    : CTemplateNode(id, nullptr, false) {
  // The base is given no attributes so that "id" can be filtered out here; "$id$" thus has no
  // default and resolves only if the instance supplies one.
  if (attributes) CopyAttributes(*attributes, GetAttributes(), "id");
}

IParsedTemplateInstance* CTemplateRootNode::CreateInstance(IConstNamedAttributes const& attributes,
                                                           IParserElementHandler& handler) const {
  return new CParsedTemplateRootNodeInstance(*this, attributes, handler);
}

// --- CTemplatesMap ---------------------------------------------------------

IParsedTemplate* CTemplateParser::CTemplatesMap::FindTemplate(char const* id) const {
  return templates_.Find(id);
}

// The entry leaves the map, so a later Reset no longer deletes that template.
IParsedTemplate* CTemplateParser::CTemplatesMap::FindAndDetachTemplate(char const* id) {
  return templates_.Detach(id);
}

bool CTemplateParser::CTemplatesMap::SerializeTo(Serialization::IWriteDataStream& stream) const {
  if (!stream.WriteAttribute("itemsCount", GetCount())) return false;
  int index = 0;
  for (auto const& entry : templates_) {
    Serialization::TSerializableNamedPointer<CTemplateRootNode> item(entry.first, entry.second);
    // Numbers follow the map's iteration order and carry no meaning; the id travels in the item.
    if (!stream.WriteAttribute(IndexedKey("item", index++).c_str(), item)) return false;
  }
  return true;
}

bool CTemplateParser::CTemplatesMap::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  int count = 0;
  if (!stream.ReadAttribute("itemsCount", count)) return false;
  for (int i = 0; i < count; ++i) {
    // The root stays owned here until its item has been read, so a failure frees it while earlier
    // items remain in the map.
    auto root = std::make_unique<CTemplateRootNode>(nullptr, nullptr);
    Serialization::TSerializableNamedPointer<CTemplateRootNode> item(nullptr, root.get());
    if (!stream.ReadAttribute(IndexedKey("item", i).c_str(), item)) return false;
    templates_.Add(item.GetName(), root.release());
  }
  return true;
}

// --- CTemplateParser -------------------------------------------------------

CTemplateParser::CTemplateParser(char const* templateTag, char const* placeholderTag, Core::IMessageLog* log)
    : log_(log), templateTag_(templateTag), placeholderTag_(placeholderTag) {}

CTemplateParser::~CTemplateParser() {
  Reset();
}

void CTemplateParser::Reset() {
  // The open nodes are plain pointers into these trees, so both must be cleared together.
  templates_.Clear();
  openNodes_.clear();
  nesting_ = 0;
  placeholderSeen_ = false;
}

bool CTemplateParser::StartTemplate(IConstNamedAttributes const& attributes) {
  char const* id = attributes.GetAttribute("id");
  if (!id) {
    if (log_) log_->LogMessage(Core::IMessageLog::kError, "id attribute missing in template definition.", 0);
    return false;
  }
  if (AddTemplate(id, attributes)) return true;
  if (log_) {
    std::string const text = std::string("'") + id + "': template already defined.";
    log_->LogMessage(Core::IMessageLog::kError, text.c_str(), 0);
  }
  return false;
}

bool CTemplateParser::AddTemplate(char const* id, IConstNamedAttributes const& attributes) {
  auto* root = new CTemplateRootNode(id, &attributes);
  // A refused root is already deleted at this point and must not be touched or pushed.
  if (!templates_.Add(id, root)) return false;
  openNodes_.push_back(root);
  return true;
}

bool CTemplateParser::EndTemplate() {
  // Inner elements must have been closed by now, so that the node popped is the root; the template
  // itself stays in the map.
  if (!openNodes_.empty()) openNodes_.pop_back();
  placeholderSeen_ = false;
  return true;
}

void CTemplateParser::startElement(char const* name, IConstNamedAttributes const& attributes) {
  // Counted before the check for an open definition, because IsDefinitionEnd needs the depth even
  // when the body is not recorded.
  if (!templateTag_.IsEmpty() && templateTag_ == name) ++nesting_;
  if (openNodes_.empty()) return;
  bool content = false;
  // Inside a nested template element the depth is above 0, so a placeholder there is recorded as
  // an ordinary element and left to the inner template.
  if (!placeholderTag_.IsEmpty() && placeholderTag_ == name && nesting_ == 0) {
    if (placeholderSeen_) {
      if (log_) {
        std::string const text =
            std::string(placeholderTag_.GetChar()) + ": cannot be used multiple times within a TEMPLATE";
        log_->LogMessage(Core::IMessageLog::kWarning, text.c_str(), 0);
      }
    } else {
      // Only the first placeholder pauses a replay; a repeated one is recorded as a plain element.
      content = true;
      placeholderSeen_ = true;
    }
  }
  auto* node = new CTemplateNode(name, &attributes, content);
  // The parent owns the node; the stack only borrows it until endElement.
  openNodes_.back()->AddChild(node);
  openNodes_.push_back(node);
}

// Meant for inner elements: the definition's own end tag would pop the root here, so
// IsDefinitionEnd has to be asked first.
void CTemplateParser::endElement(char const* name) {
  if (!openNodes_.empty()) openNodes_.pop_back();
  if (!templateTag_.IsEmpty() && templateTag_ == name) --nesting_;
}

bool CTemplateParser::IsDefinitionEnd(char const* name) const {
  // Only the root is open, so no inner element is left to close. After a start of A the size is 2
  // and A's end tag gives false.
  if (openNodes_.size() == 1) return true;
  // For a definition that was not recorded the stack is empty, and only the depth tells its end
  // tag from that of a nested template.
  return openNodes_.empty() && nesting_ == 0 && templateTag_ == name;
}

}  // namespace Omber::AppEngine

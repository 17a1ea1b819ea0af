#include <Omber/AngelScriptEngine/ScriptXML.h>

#include <Omber/AngelScriptEngine/ScriptDictionary.h>
#include <Omber/AngelScriptEngine/ScriptHeap.h>
#include <Omber/AngelScriptEngine/ScriptString.h>
#include <Omber/System/FileConfinement.h>
#include <Omber/System/FileUtils.h>

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <tinyxml2.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

using namespace AngelScript;

namespace Omber::AngelScriptEngine {
namespace {

// Deeper trees are refused when written: the conversion and tinyxml2's own
// printing recurse once per level, and a script thread's stack is limited.
constexpr size_t kMaxWriteDepth = 1000;

ASXMLNode* NewNode(asIScriptEngine* engine) {
  asITypeInfo* arrayType = engine->GetTypeInfoByDecl("array<XmlNode@>");
  CScriptDictionary* attributes = CreateChargedDictionary(engine);
  CScriptArray* children = arrayType ? CScriptArray::Create(arrayType) : nullptr;
  if (!attributes || !children) {
    if (attributes) attributes->Release();
    if (children) children->Release();
    return nullptr;
  }
  ASXMLNode* node = new ASXMLNode;
  node->attributes = attributes;
  node->childNodes = children;
  return node;
}

void NodeFactory(asIScriptGeneric* gen) {
  ASXMLNode* node = NewNode(gen->GetEngine());
  if (!node) {
    if (asIScriptContext* ctx = asGetActiveContext()) ctx->SetException("Out of memory");
  }
  gen->SetReturnAddress(node);
}

// Whether the script running on this thread is still running (not stopped by
// an exception, "Out of memory" among them).
bool Running(asIScriptContext* ctx) {
  return ctx != nullptr && ctx->GetState() == asEXECUTION_ACTIVE;
}

// tinyxml2 reads at most TINYXML2_MAX_ELEMENT_DEPTH (100) levels, so this
// recursion is at most that deep. It stops at the first refusal.
ASXMLNode* TinyXMLToASXML(const tinyxml2::XMLNode* source, asIScriptContext* ctx, int stringTypeId) {
  if (!source || !Running(ctx)) return nullptr;
  asIScriptEngine* engine = ctx->GetEngine();
  ASXMLNode* node = NewNode(engine);
  if (!node) return nullptr;
  const char* name = source->Value() ? source->Value() : "";
  if (ReserveScriptString(node->name, std::strlen(name))) node->name = name;
  if (source->ToComment()) {
    node->type = kXmlComment;
    return node;
  }
  if (source->ToText()) {
    node->type = kXmlText;
    return node;
  }
  const tinyxml2::XMLElement* element = source->ToElement();
  if (!element) return node;
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a && Running(ctx); a = a->Next()) {
    std::string value = a->Value();
    if (!SetChargedEntry(*node->attributes, a->Name(), &value, stringTypeId)) break;
  }
  for (const tinyxml2::XMLNode* c = source->FirstChild(); c && Running(ctx); c = c->NextSibling()) {
    ASXMLNode* child = TinyXMLToASXML(c, ctx, stringTypeId);
    if (!child) continue;
    node->childNodes->InsertLast(&child);
    child->Release();
  }
  if (!Running(ctx)) {
    node->Release();
    return nullptr;
  }
  return node;
}

// The most that tinyxml2 takes to parse a text of `length` bytes: its copy of
// the text; for each '<' an element (or a comment, a declaration) and the text
// before it, with their pools' pointers; an attribute for each '='; and the
// pools' first blocks.
long long ParseCost(const char* text, std::size_t length) {
  std::size_t marks = 0;
  std::size_t equals = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '<')
      ++marks;
    else if (text[i] == '=')
      ++equals;
  }
  constexpr std::size_t kNode = sizeof(tinyxml2::XMLElement) + sizeof(tinyxml2::XMLText) + 4 * sizeof(void*);
  constexpr std::size_t kAttribute = sizeof(tinyxml2::XMLAttribute) + 2 * sizeof(void*);
  constexpr std::size_t kPools = 4 * 4096 + sizeof(tinyxml2::XMLDocument);
  return static_cast<long long>(length + 1 + (marks + 1) * kNode + equals * kAttribute + kPools);
}

ASXMLNode* ParseText(const char* text, std::size_t length) {
  asIScriptContext* ctx = asGetActiveContext();
  if (!ctx) return nullptr;
  CScriptHeap::CHold document;
  if (!document.Add(ParseCost(text, length))) return nullptr;
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  if (doc.Parse(text, length) != tinyxml2::XML_SUCCESS) return nullptr;
  return TinyXMLToASXML(doc.RootElement(), ctx, ctx->GetEngine()->GetTypeIdByDecl("string"));
}

// The file is read whole into memory charged first, and parsed as a text. It
// is opened without blocking and read from that descriptor: a FIFO or a
// device is no document.
ASXMLNode* ASXMLParseFile(const std::string& file) {
  if (!asGetActiveContext()) return nullptr;
  const System::CFileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat status {};
  if (!fd.IsOpen() || fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
    return nullptr;
  CScriptHeap::CHold read;
  if (!read.Add(static_cast<long long>(status.st_size) + 1)) return nullptr;
  std::string text;
  std::string reason;
  if (!System::FileUtils::ReadRegularFile(fd.Get(), static_cast<unsigned long long>(status.st_size), text,
                                          reason))
    return nullptr;
  return text.empty() ? nullptr : ParseText(text.data(), text.size());
}

ASXMLNode* ASXMLParse(const std::string& str) {
  // The text ends at its first zero, as a C string would.
  return ParseText(str.c_str(), std::strlen(str.c_str()));
}

// Converts a script tree into tinyxml2's document, charging each node it
// makes (and the text it will print) before making it.
class CTreeWriter {
 public:
  CTreeWriter(tinyxml2::XMLDocument& doc, int stringTypeId, bool sortAttributes)
      : doc_(doc), stringTypeId_(stringTypeId), sortAttributes_(sortAttributes) {}

  bool Failed() const { return failed_; }
  // The most that printing the document takes, in bytes.
  long long PrintedSize() const { return printed_; }

  // Null when the node gives nothing; sets the failure flag for a tree that
  // contains itself, is too deep, or is refused its memory.
  tinyxml2::XMLNode* Convert(const ASXMLNode* node) {
    if (!node || failed_) return nullptr;
    switch (node->type) {
      case kXmlText:
      case kXmlComment:
        // A text prints each character as at most an entity of 6.
        if (!Charge(sizeof(tinyxml2::XMLText), node->name.size(), 6 * node->name.size() + 8)) return nullptr;
        return node->type == kXmlText ? static_cast<tinyxml2::XMLNode*>(doc_.NewText(node->name.c_str()))
                                      : doc_.NewComment(node->name.c_str());
      case kXmlElement:
        break;
      default:
        return nullptr;
    }
    // tinyxml2 would print an element without a name as "< />", which no
    // parser reads back.
    if (node->name.empty()) return nullptr;
    if (open_.size() >= kMaxWriteDepth || !open_.insert(node).second) {
      failed_ = true;
      return nullptr;
    }
    tinyxml2::XMLElement* element = nullptr;
    if (Charge(sizeof(tinyxml2::XMLElement), node->name.size(), 2 * node->name.size() + 8)) {
      element = doc_.NewElement(node->name.c_str());
      WriteAttributes(*node, *element);
      CScriptArray* children = node->childNodes;
      for (asUINT i = 0, n = children ? children->GetSize() : 0; i < n && !failed_; ++i) {
        const ASXMLNode* child = *static_cast<ASXMLNode* const*>(children->At(i));
        if (tinyxml2::XMLNode* converted = Convert(child)) element->InsertEndChild(converted);
      }
    }
    open_.erase(node);
    return element;
  }

 private:
  // Charges a node of tinyxml2 with its text, and what it prints.
  bool Charge(std::size_t node, std::size_t text, std::size_t printed) {
    if (failed_ || !held_.Add(static_cast<long long>(node + text + 1 + 2 * sizeof(void*)))) {
      failed_ = true;
      return false;
    }
    printed_ += static_cast<long long>(printed);
    return true;
  }

  void WriteAttributes(const ASXMLNode& node, tinyxml2::XMLElement& element) {
    if (!node.attributes) return;
    CScriptArray* keys = node.attributes->GetKeys();
    if (!keys) return;
    if (sortAttributes_) keys->SortAsc();
    for (asUINT i = 0; i < keys->GetSize() && !failed_; ++i) {
      const std::string& key = *static_cast<const std::string*>(keys->At(i));
      std::string value;
      if (key.empty() || !node.attributes->Get(key, &value, stringTypeId_)) continue;
      if (!Charge(sizeof(tinyxml2::XMLAttribute), key.size() + value.size() + 1,
                  key.size() + 6 * value.size() + 4))
        break;
      element.SetAttribute(key.c_str(), value.c_str());
    }
    keys->Release();
  }

  tinyxml2::XMLDocument& doc_;
  int stringTypeId_;
  bool sortAttributes_;
  bool failed_ = false;
  long long printed_ = 0;
  // The elements being converted, from the root down.
  std::unordered_set<const ASXMLNode*> open_;
  CScriptHeap::CHold held_;
};

// The document of the tree; false when the tree gives nothing or cannot be
// written.
bool BuildDocument(const ASXMLNode& xml, tinyxml2::XMLDocument& doc, CTreeWriter& writer) {
  tinyxml2::XMLNode* root = writer.Convert(&xml);
  if (!root || writer.Failed()) {
    if (root) doc.DeleteNode(root);
    return false;
  }
  doc.InsertEndChild(doc.NewDeclaration());
  doc.InsertEndChild(root);
  return true;
}

int StringTypeId() {
  asIScriptContext* ctx = asGetActiveContext();
  return ctx ? ctx->GetEngine()->GetTypeIdByDecl("string") : 0;
}

bool ASXMLWriteFile(const ASXMLNode& xml, const std::string& file, bool sortAttributes) {
  const int stringTypeId = StringTypeId();
  if (!stringTypeId) return false;
  tinyxml2::XMLDocument doc;
  CTreeWriter writer(doc, stringTypeId, sortAttributes);
  if (!BuildDocument(xml, doc, writer)) return false;
  return doc.SaveFile(file.c_str(), false) == tinyxml2::XML_SUCCESS;
}

bool ASXMLWrite(const ASXMLNode& xml, std::string& str, bool sortAttributes) {
  const int stringTypeId = StringTypeId();
  if (!stringTypeId) return false;
  tinyxml2::XMLDocument doc;
  CTreeWriter writer(doc, stringTypeId, sortAttributes);
  if (!BuildDocument(xml, doc, writer)) return false;
  // The printer's buffer grows by doubling.
  CScriptHeap::CHold printing;
  if (!printing.Add(2 * (writer.PrintedSize() + 64))) return false;
  tinyxml2::XMLPrinter printer(nullptr, true);
  doc.Print(&printer);
  const std::size_t size = printer.CStrSize() > 0 ? std::size_t(printer.CStrSize() - 1) : 0;
  if (!ReserveScriptString(str, size)) return false;
  str.assign(printer.CStr(), size);
  return true;
}

void RegisterTypes(asIScriptEngine* engine) {
  engine->RegisterEnum("XmlNodeType");
  engine->RegisterEnumValue("XmlNodeType", "kXmlElement", kXmlElement);
  engine->RegisterEnumValue("XmlNodeType", "kXmlComment", kXmlComment);
  engine->RegisterEnumValue("XmlNodeType", "kXmlText", kXmlText);
  engine->RegisterObjectType("XmlNode", sizeof(ASXMLNode), asOBJ_REF);
  engine->RegisterObjectBehaviour("XmlNode", asBEHAVE_FACTORY, "XmlNode@ f()", asFUNCTION(NodeFactory),
                                  asCALL_GENERIC);
}

void RegisterProperties(asIScriptEngine* engine) {
  engine->RegisterObjectProperty("XmlNode", "XmlNodeType type", asOFFSET(ASXMLNode, type));
  engine->RegisterObjectProperty("XmlNode", "string name", asOFFSET(ASXMLNode, name));
  engine->RegisterObjectProperty("XmlNode", "dictionary& attributes", asOFFSET(ASXMLNode, attributes));
  engine->RegisterObjectProperty("XmlNode", "array<XmlNode@>& childNodes", asOFFSET(ASXMLNode, childNodes));
}

const char* const kParseFileDecl = "XmlNode@ XmlParseFile(const string& file)";
const char* const kParseDecl = "XmlNode@ XmlParse(const string& str)";
const char* const kWriteFileDecl =
    "bool XmlWriteFile(const XmlNode& in xml,const string& file,bool sortAttributes=false)";
const char* const kWriteDecl =
    "bool XmlWrite(const XmlNode& in xml,string& out str,bool sortAttributes=false)";

}  // namespace

namespace {
// The nodes that died while another node was going on this thread.
thread_local std::vector<ASXMLNode*>* t_dying = nullptr;
}  // namespace

void ASXMLNode::Release() {
  if (--refCount > 0) return;
  if (t_dying != nullptr) {
    t_dying->push_back(this);
    return;
  }
  std::vector<ASXMLNode*> dying{this};
  t_dying = &dying;
  while (!dying.empty()) {
    ASXMLNode* node = dying.back();
    dying.pop_back();
    if (node->attributes) node->attributes->Release();
    if (node->childNodes) node->childNodes->Release();
    ForgetScriptString(node->name);
    delete node;
  }
  t_dying = nullptr;
}

void* ASXMLNode::operator new(std::size_t size) {
  if (void* block = CScriptHeap::Allocate(size)) return block;
  throw std::bad_alloc();
}

void ASXMLNode::operator delete(void* block) {
  CScriptHeap::Free(block);
}

void RegisterScriptXML_Native(asIScriptEngine* engine, bool fileAccess) {
  RegisterTypes(engine);
  engine->RegisterObjectBehaviour("XmlNode", asBEHAVE_ADDREF, "void f()", asMETHOD(ASXMLNode, AddRef),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("XmlNode", asBEHAVE_RELEASE, "void f()", asMETHOD(ASXMLNode, Release),
                                  asCALL_THISCALL);
  RegisterProperties(engine);
  if (fileAccess) {
    engine->RegisterGlobalFunction(kParseFileDecl, asFUNCTION(ASXMLParseFile), asCALL_CDECL);
    engine->RegisterGlobalFunction(kWriteFileDecl, asFUNCTION(ASXMLWriteFile), asCALL_CDECL);
  }
  engine->RegisterGlobalFunction(kParseDecl, asFUNCTION(ASXMLParse), asCALL_CDECL);
  engine->RegisterGlobalFunction(kWriteDecl, asFUNCTION(ASXMLWrite), asCALL_CDECL);
}

void RegisterScriptXML_Generic(asIScriptEngine* engine, bool fileAccess) {
  RegisterTypes(engine);
  engine->RegisterObjectBehaviour("XmlNode", asBEHAVE_ADDREF, "void f()", WRAP_MFN(ASXMLNode, AddRef),
                                  asCALL_GENERIC);
  engine->RegisterObjectBehaviour("XmlNode", asBEHAVE_RELEASE, "void f()", WRAP_MFN(ASXMLNode, Release),
                                  asCALL_GENERIC);
  RegisterProperties(engine);
  if (fileAccess) {
    engine->RegisterGlobalFunction(kParseFileDecl, WRAP_FN(ASXMLParseFile), asCALL_GENERIC);
    engine->RegisterGlobalFunction(kWriteFileDecl, WRAP_FN(ASXMLWriteFile), asCALL_GENERIC);
  }
  engine->RegisterGlobalFunction(kParseDecl, WRAP_FN(ASXMLParse), asCALL_GENERIC);
  engine->RegisterGlobalFunction(kWriteDecl, WRAP_FN(ASXMLWrite), asCALL_GENERIC);
}

void RegisterScriptXML(asIScriptEngine* engine, bool fileAccess) {
  if (std::strstr(asGetLibraryOptions(), "AS_MAX_PORTABILITY"))
    RegisterScriptXML_Generic(engine, fileAccess);
  else
    RegisterScriptXML_Native(engine, fileAccess);
}

}  // namespace Omber::AngelScriptEngine

#include <Omber/AngelScriptEngine/ScriptXML.h>

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <tinyxml2.h>

#include <cstring>
#include <vector>

using namespace AngelScript;

namespace Omber::AngelScriptEngine {
namespace {

// Deeper trees are refused when written: the conversion and tinyxml2's own
// printing recurse once per level, and a script thread's stack is limited.
constexpr size_t kMaxWriteDepth = 1000;

ASXMLNode* NewNode(asIScriptEngine* engine) {
  asITypeInfo* arrayType = engine->GetTypeInfoByDecl("array<XmlNode@>");
  CScriptDictionary* attributes = CScriptDictionary::Create(engine);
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

ASXMLNode* TinyXMLToASXML(const tinyxml2::XMLNode* source, asIScriptEngine* engine, int stringTypeId) {
  if (!source) return nullptr;
  ASXMLNode* node = NewNode(engine);
  if (!node) return nullptr;
  node->name = source->Value() ? source->Value() : "";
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
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    std::string value = a->Value();
    node->attributes->Set(a->Name(), &value, stringTypeId);
  }
  for (const tinyxml2::XMLNode* c = source->FirstChild(); c; c = c->NextSibling()) {
    ASXMLNode* child = TinyXMLToASXML(c, engine, stringTypeId);
    if (!child) continue;
    node->childNodes->InsertLast(&child);
    child->Release();
  }
  return node;
}

ASXMLNode* ParsedRoot(tinyxml2::XMLDocument& doc, tinyxml2::XMLError loaded) {
  if (loaded != tinyxml2::XML_SUCCESS) return nullptr;
  asIScriptContext* ctx = asGetActiveContext();
  if (!ctx) return nullptr;
  asIScriptEngine* engine = ctx->GetEngine();
  return TinyXMLToASXML(doc.RootElement(), engine, engine->GetTypeIdByDecl("string"));
}

ASXMLNode* ASXMLParseFile(const std::string& file) {
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  return ParsedRoot(doc, doc.LoadFile(file.c_str()));
}

ASXMLNode* ASXMLParse(const std::string& str) {
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  return ParsedRoot(doc, doc.Parse(str.c_str()));
}

class CTreeWriter {
 public:
  CTreeWriter(tinyxml2::XMLDocument& doc, int stringTypeId, bool sortAttributes)
      : doc_(doc), stringTypeId_(stringTypeId), sortAttributes_(sortAttributes) {}

  bool Failed() const { return failed_; }

  // Null when the node gives nothing; sets the failure flag for a tree that
  // contains itself or is too deep.
  tinyxml2::XMLNode* Convert(const ASXMLNode* node) {
    if (!node || failed_) return nullptr;
    switch (node->type) {
      case kXmlText:
        return doc_.NewText(node->name.c_str());
      case kXmlComment:
        return doc_.NewComment(node->name.c_str());
      case kXmlElement:
        break;
      default:
        return nullptr;
    }
    // tinyxml2 would print an element without a name as "< />", which no
    // parser reads back.
    if (node->name.empty()) return nullptr;
    for (const ASXMLNode* open : path_) {
      if (open == node) {
        failed_ = true;
        return nullptr;
      }
    }
    if (path_.size() >= kMaxWriteDepth) {
      failed_ = true;
      return nullptr;
    }
    tinyxml2::XMLElement* element = doc_.NewElement(node->name.c_str());
    WriteAttributes(*node, *element);
    path_.push_back(node);
    CScriptArray* children = node->childNodes;
    for (asUINT i = 0, n = children ? children->GetSize() : 0; i < n && !failed_; ++i) {
      const ASXMLNode* child = *static_cast<ASXMLNode* const*>(children->At(i));
      if (tinyxml2::XMLNode* converted = Convert(child)) element->InsertEndChild(converted);
    }
    path_.pop_back();
    return element;
  }

 private:
  void WriteAttributes(const ASXMLNode& node, tinyxml2::XMLElement& element) {
    if (!node.attributes) return;
    CScriptArray* keys = node.attributes->GetKeys();
    if (!keys) return;
    if (sortAttributes_) keys->SortAsc();
    for (asUINT i = 0; i < keys->GetSize(); ++i) {
      const std::string& key = *static_cast<const std::string*>(keys->At(i));
      std::string value;
      if (key.empty() || !node.attributes->Get(key, &value, stringTypeId_)) continue;
      element.SetAttribute(key.c_str(), value.c_str());
    }
    keys->Release();
  }

  tinyxml2::XMLDocument& doc_;
  int stringTypeId_;
  bool sortAttributes_;
  bool failed_ = false;
  std::vector<const ASXMLNode*> path_;
};

bool BuildDocument(const ASXMLNode& xml, bool sortAttributes, tinyxml2::XMLDocument& doc) {
  asIScriptContext* ctx = asGetActiveContext();
  if (!ctx) return false;
  CTreeWriter writer(doc, ctx->GetEngine()->GetTypeIdByDecl("string"), sortAttributes);
  tinyxml2::XMLNode* root = writer.Convert(&xml);
  if (!root || writer.Failed()) {
    if (root) doc.DeleteNode(root);
    return false;
  }
  doc.InsertEndChild(doc.NewDeclaration());
  doc.InsertEndChild(root);
  return true;
}

bool ASXMLWriteFile(const ASXMLNode& xml, const std::string& file, bool sortAttributes) {
  tinyxml2::XMLDocument doc;
  if (!BuildDocument(xml, sortAttributes, doc)) return false;
  return doc.SaveFile(file.c_str(), false) == tinyxml2::XML_SUCCESS;
}

bool ASXMLWrite(const ASXMLNode& xml, std::string& str, bool sortAttributes) {
  tinyxml2::XMLDocument doc;
  if (!BuildDocument(xml, sortAttributes, doc)) return false;
  tinyxml2::XMLPrinter printer(nullptr, true);
  doc.Print(&printer);
  str.assign(printer.CStr(), printer.CStrSize() > 0 ? size_t(printer.CStrSize() - 1) : 0);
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

void ASXMLNode::Release() {
  if (--refCount > 0) return;
  if (attributes) attributes->Release();
  if (childNodes) childNodes->Release();
  delete this;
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

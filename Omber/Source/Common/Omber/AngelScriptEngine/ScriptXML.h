#pragma once

#include <Omber/AngelScriptEngine/AngelScriptForward.h>

#include <cstddef>
#include <string>

namespace AngelScript {
class CScriptArray;
}

namespace Omber::AngelScriptEngine {

// Values of the script enumeration XmlNodeType.
enum EXmlNodeType { kXmlElement = 0, kXmlComment = 1, kXmlText = 2 };

// The application object behind the script type XmlNode: one element, comment
// or text of a tree that scripts build, read from and write to XML through
// tinyxml2. For an element, `name` is the tag; for a comment or a text it is
// the content. The node owns one reference to its attribute dictionary and to
// its child array. Nodes are reference counted but not garbage collected: a
// node placed in its own subtree keeps itself alive.
// Thread: the thread of the script that uses it.
struct ASXMLNode {
  int type = kXmlElement;
  std::string name;
  AngelScript::CScriptDictionary* attributes = nullptr;
  AngelScript::CScriptArray* childNodes = nullptr;
  int refCount = 1;

  void AddRef() { ++refCount; }
  // Releases one reference; a node that goes lets its dictionary and array
  // go, and the nodes that die with them go in turn, one after the other on
  // this thread (a chain of any length takes no native recursion).
  void Release();

  // Nodes are script memory: charged to the script heap's current charge.
  static void* operator new(std::size_t size);
  static void operator delete(void* block);
};

// Registers, in the global namespace: the enumeration "XmlNodeType", the
// reference type "XmlNode" (factory "XmlNode@ f()", properties "XmlNodeType
// type", "string name", "dictionary& attributes", "array<XmlNode@>& childNodes")
// and the functions
//   XmlNode@ XmlParseFile(const string& file)
//   XmlNode@ XmlParse(const string& str)
//   bool XmlWriteFile(const XmlNode& in xml,const string& file,bool sortAttributes=false)
//   bool XmlWrite(const XmlNode& in xml,string& out str,bool sortAttributes=false)
// The std string, array and dictionary add-ons must be registered first.
// Writing gives only attributes whose values are strings; a tree whose nodes
// contain themselves cannot be written (false). Without `fileAccess` the two
// file functions are left out, so that a script without file access cannot
// read or write files through them.
void RegisterScriptXML(AngelScript::asIScriptEngine* engine, bool fileAccess = true);
void RegisterScriptXML_Native(AngelScript::asIScriptEngine* engine, bool fileAccess = true);
void RegisterScriptXML_Generic(AngelScript::asIScriptEngine* engine, bool fileAccess = true);

}  // namespace Omber::AngelScriptEngine

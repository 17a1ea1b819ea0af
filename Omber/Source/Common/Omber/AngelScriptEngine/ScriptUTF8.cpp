/*
 * Gives scripts a utf8 namespace with an iterator over the characters of a string and functions to
 * validate, repair and measure UTF-8 text. The iterator keeps a byte position and a flag for
 * standing before the first character; its moves return the character reached as a string, empty
 * when there is none or it is invalid. RegisterScriptUTF8 registers it all through native calls or
 * through the generic convention, depending on how the AngelScript library was built.
 */
#include <Omber/AngelScriptEngine/ScriptUTF8.h>

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>
#include <utf8.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>

using namespace AngelScript;

namespace Omber::AngelScriptEngine {
namespace {

// Trail bytes have the bit pattern 10xxxxxx: 0xA9 masks to 0x80 and matches, while the lead byte
// 0xC3 masks to 0xC0 and does not.
bool IsTrailByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Length in bytes of the valid character at `pos`, 0 when there is none.
size_t CharacterLength(const std::string& text, size_t pos) {
  if (pos >= text.size()) return 0;
  auto it = text.begin() + static_cast<std::ptrdiff_t>(pos);
  uint32_t codePoint = 0;
  // validate_next moves the iterator past a valid character, so the distance covered is its
  // length, 2 for "é". The end of the text and a malformed sequence both give 0.
  if (utf8::internal::validate_next(it, text.end(), codePoint) != utf8::internal::UTF8_OK) return 0;
  return static_cast<size_t>(it - (text.begin() + static_cast<std::ptrdiff_t>(pos)));
}

}  // namespace

// A copy of an iterator that stands before the first character starts at byte 0, whatever position
// the source holds.
ASUTF8Iterator::ASUTF8Iterator(const ASUTF8Iterator& other)
    : text_(other.text_),
      position_(other.beforeFirst_ ? 0 : other.position_),
      beforeFirst_(other.beforeFirst_) {}

ASUTF8Iterator& ASUTF8Iterator::operator=(const ASUTF8Iterator& other) {
  // Without this check, assigning an iterator to itself could reset its position to 0.
  if (this != &other) {
    text_ = other.text_;
    beforeFirst_ = other.beforeFirst_;
    position_ = other.beforeFirst_ ? 0 : other.position_;
  }
  return *this;
}

std::string ASUTF8Iterator::Current() const {
  size_t length = CharacterLength(text_, position_);
  return length ? text_.substr(position_, length) : std::string();
}

// Does not move on failure, so an iterator that meets a malformed sequence stays there and further
// forward steps fail too. From the last character it succeeds and lands at the end of the text.
bool ASUTF8Iterator::StepForward() {
  size_t length = CharacterLength(text_, position_);
  if (!length) return false;
  position_ += length;
  return true;
}

std::string ASUTF8Iterator::first() {
  position_ = 0;
  // Cleared first because next(0), which reads without moving, returns an empty string while the
  // flag is set.
  beforeFirst_ = false;
  return next(0);
}

// Starts one past the last byte and lets previous step back onto the character there.
std::string ASUTF8Iterator::last() {
  position_ = text_.size();
  return previous(1);
}

std::string ASUTF8Iterator::next(unsigned inc) {
  if (inc == 0) {
    if (beforeFirst_) return std::string();
  } else {
    // Entering the text uses up one step. On "aéb", next(1) from before the first character
    // returns "a" with no move, and next(2) moves once and returns "é".
    unsigned steps = beforeFirst_ ? inc - 1 : inc;
    beforeFirst_ = false;
    for (unsigned i = 0; i < steps; ++i) {
      if (!StepForward()) return std::string();
    }
  }
  return Current();
}

// Steps back by skipping trail bytes to a lead byte. In "aé", bytes 61 C3 A9, it goes from
// position 3 over A9 to C3 at position 1. A step from position 0 sets the flag instead of moving.
std::string ASUTF8Iterator::previous(unsigned inc) {
  for (unsigned i = 0; i < inc; ++i) {
    if (position_ == 0) {
      beforeFirst_ = true;
      return std::string();
    }
    size_t p = position_ - 1;
    while (p > 0 && IsTrailByte(text_[p])) --p;
    position_ = p;
    // Still a trail byte means the search reached byte 0 without finding a lead byte, so no
    // character starts here.
    if (IsTrailByte(text_[p])) return std::string();
  }
  std::string character = Current();
  if (!character.empty()) beforeFirst_ = false;
  return character;
}

// A byte offset, not a character count: in "aéb" the index of "b" is 3. It is -1 before the first
// character and at the end.
int ASUTF8Iterator::index() const {
  if (beforeFirst_ || position_ >= text_.size()) return -1;
  return static_cast<int>(position_);
}

bool ASUTF8IsValid(const std::string& text) {
  return utf8::is_valid(text.begin(), text.end());
}

// Malformed sequences become U+FFFD, which takes three bytes, so the result can outgrow the
// reserved size; the back inserter lets it grow.
std::string ASUTF8ReplaceInvalid(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(result));
  return result;
}

// Counts code points, so "aéb" gives 3 for its 4 bytes. The library throws on malformed text; the
// exception is caught here and raised as a script exception instead, so that it does not unwind
// through the engine. With no active context the result is simply 0.
unsigned ASUTF8Length(const std::string& text) {
  try {
    return static_cast<unsigned>(utf8::distance(text.begin(), text.end()));
  } catch (const utf8::exception& e) {
    if (asIScriptContext* ctx = asGetActiveContext()) ctx->SetException(e.what());
    return 0;
  }
}

namespace {

// The engine supplies raw memory for the value type, so the object is built in place. Destruct
// likewise runs the destructor and frees nothing.
void Construct(ASUTF8Iterator* self) {
  new (self) ASUTF8Iterator();
}
void ConstructCopy(ASUTF8Iterator* self, const ASUTF8Iterator& other) {
  new (self) ASUTF8Iterator(other);
}
void ConstructText(ASUTF8Iterator* self, const std::string& text) {
  new (self) ASUTF8Iterator(text);
}
void Destruct(ASUTF8Iterator* self) {
  self->~ASUTF8Iterator();
}

// The generic forms take the object from the call, as the wrappers of the
// SDK's helper header do not cover placement construction.
void ConstructGeneric(asIScriptGeneric* gen) {
  Construct(static_cast<ASUTF8Iterator*>(gen->GetObject()));
}
void ConstructCopyGeneric(asIScriptGeneric* gen) {
  ConstructCopy(static_cast<ASUTF8Iterator*>(gen->GetObject()),
                *static_cast<const ASUTF8Iterator*>(gen->GetArgAddress(0)));
}
void ConstructTextGeneric(asIScriptGeneric* gen) {
  ConstructText(static_cast<ASUTF8Iterator*>(gen->GetObject()),
                *static_cast<const std::string*>(gen->GetArgAddress(0)));
}
void DestructGeneric(asIScriptGeneric* gen) {
  Destruct(static_cast<ASUTF8Iterator*>(gen->GetObject()));
}

// Both registration functions use these declarations, so scripts see the same signatures whichever
// one runs.
const char* const kFirstDecl = "string first()";
const char* const kLastDecl = "string last()";
const char* const kNextDecl = "string next(uint inc=1)";
const char* const kPreviousDecl = "string previous(uint inc=1)";
const char* const kIndexDecl = "int index()const";
const char* const kIsValidDecl = "bool isValid(const string& in)";
const char* const kReplaceDecl = "string replaceInvalid(const string& in)";
const char* const kLengthDecl = "uint length(const string& in)";

// The default namespace is a setting of the whole engine. The old name is copied before the change
// and put back by the destructor, so later registrations do not land in utf8.
class CNamespaceScope {
 public:
  explicit CNamespaceScope(asIScriptEngine* engine)
      : engine_(engine), previous_(engine->GetDefaultNamespace()) {
    engine_->SetDefaultNamespace("utf8");
  }
  ~CNamespaceScope() { engine_->SetDefaultNamespace(previous_.c_str()); }

 private:
  asIScriptEngine* engine_;
  std::string previous_;
};

// Has to run before the behaviours and methods that refer to the type, and while the utf8
// namespace is set.
void RegisterType(asIScriptEngine* engine) {
  engine->RegisterObjectType("iterator", sizeof(ASUTF8Iterator),
                             asOBJ_VALUE | asGetTypeTraits<ASUTF8Iterator>());
}

}  // namespace

// The string type must already be registered, because the declarations name it. Anything added
// here needs its counterpart in the generic version.
void RegisterScriptUTF8_Native(asIScriptEngine* engine) {
  CNamespaceScope ns(engine);
  RegisterType(engine);
  engine->RegisterObjectBehaviour("iterator", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct),
                                  asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectBehaviour("iterator", asBEHAVE_CONSTRUCT, "void f(const iterator& in)",
                                  asFUNCTION(ConstructCopy), asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectBehaviour("iterator", asBEHAVE_CONSTRUCT, "void f(const string &in)",
                                  asFUNCTION(ConstructText), asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectBehaviour("iterator", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct),
                                  asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectMethod("iterator", kFirstDecl, asMETHOD(ASUTF8Iterator, first), asCALL_THISCALL);
  engine->RegisterObjectMethod("iterator", kLastDecl, asMETHOD(ASUTF8Iterator, last), asCALL_THISCALL);
  engine->RegisterObjectMethod("iterator", kNextDecl, asMETHOD(ASUTF8Iterator, next), asCALL_THISCALL);
  engine->RegisterObjectMethod("iterator", kPreviousDecl, asMETHOD(ASUTF8Iterator, previous),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("iterator", kIndexDecl, asMETHOD(ASUTF8Iterator, index), asCALL_THISCALL);
  engine->RegisterGlobalFunction(kIsValidDecl, asFUNCTION(ASUTF8IsValid), asCALL_CDECL);
  engine->RegisterGlobalFunction(kReplaceDecl, asFUNCTION(ASUTF8ReplaceInvalid), asCALL_CDECL);
  engine->RegisterGlobalFunction(kLengthDecl, asFUNCTION(ASUTF8Length), asCALL_CDECL);
}

// Offers the same interface through asIScriptGeneric: hand-written functions for construction and
// destruction, the helper header's wrappers for the rest.
void RegisterScriptUTF8_Generic(asIScriptEngine* engine) {
  CNamespaceScope ns(engine);
  RegisterType(engine);
  engine->RegisterObjectBehaviour("iterator", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructGeneric),
                                  asCALL_GENERIC);
  engine->RegisterObjectBehaviour("iterator", asBEHAVE_CONSTRUCT, "void f(const string &in)",
                                  asFUNCTION(ConstructTextGeneric), asCALL_GENERIC);
  engine->RegisterObjectBehaviour("iterator", asBEHAVE_CONSTRUCT, "void f(const iterator& in)",
                                  asFUNCTION(ConstructCopyGeneric), asCALL_GENERIC);
  engine->RegisterObjectBehaviour("iterator", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructGeneric),
                                  asCALL_GENERIC);
  engine->RegisterObjectMethod("iterator", kFirstDecl, WRAP_MFN(ASUTF8Iterator, first), asCALL_GENERIC);
  engine->RegisterObjectMethod("iterator", kLastDecl, WRAP_MFN(ASUTF8Iterator, last), asCALL_GENERIC);
  engine->RegisterObjectMethod("iterator", kNextDecl, WRAP_MFN(ASUTF8Iterator, next), asCALL_GENERIC);
  engine->RegisterObjectMethod("iterator", kPreviousDecl, WRAP_MFN(ASUTF8Iterator, previous), asCALL_GENERIC);
  engine->RegisterObjectMethod("iterator", kIndexDecl, WRAP_MFN(ASUTF8Iterator, index), asCALL_GENERIC);
  engine->RegisterGlobalFunction(kIsValidDecl, WRAP_FN(ASUTF8IsValid), asCALL_GENERIC);
  engine->RegisterGlobalFunction(kReplaceDecl, WRAP_FN(ASUTF8ReplaceInvalid), asCALL_GENERIC);
  engine->RegisterGlobalFunction(kLengthDecl, WRAP_FN(ASUTF8Length), asCALL_GENERIC);
}

void RegisterScriptUTF8(asIScriptEngine* engine) {
  // A library built with AS_MAX_PORTABILITY has no native calling conventions, so the native
  // registrations could not work there.
  if (std::strstr(asGetLibraryOptions(), "AS_MAX_PORTABILITY"))
    RegisterScriptUTF8_Generic(engine);
  else
    RegisterScriptUTF8_Native(engine);
}

}  // namespace Omber::AngelScriptEngine

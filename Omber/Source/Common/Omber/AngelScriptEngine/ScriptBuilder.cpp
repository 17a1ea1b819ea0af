#include <Omber/AngelScriptEngine/ScriptBuilder.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

using namespace AngelScript;

namespace Omber::AngelScriptEngine {

// The SDK's builder hands each pre-processed section to its module's
// AddScriptSection and has no hook of its own. While a section (with its
// includes) is added, the builder's module is this stand-in: it checks each
// section against the module's text bounds, then passes it to the callback
// when one is set or else to the real module, and everything else to the
// real module.
class CScriptBuilder::CPreproModule final : public asIScriptModule {
 public:
  CPreproModule(asIScriptModule* real, CScriptBuilder& builder) : real_(real), builder_(builder) {}

  int GetResult() const { return result_; }

  // A codeLength of 0 with code present means zero-terminated text, measured with strlen; null
  // code counts as empty. A refusal is kept in result_, where AddThroughCallback finds it whatever
  // the SDK's method returned.
  int AddScriptSection(const char* name, const char* code, size_t codeLength, int lineOffset) override {
    // After a refusal the rest of the section's includes still pass through
    // the SDK's code; they are not handed on.
    if (result_ < 0) return result_;
    if (!builder_.CheckSection(name, code, codeLength)) {
      result_ = -1;
      return result_;
    }
    if (!builder_.preproCallback_) {
      const std::string_view text(code ? code : "", code && codeLength == 0 ? std::strlen(code) : codeLength);
      // Recorded on this path alone: with a callback set, GetModuleText and GetSectionNames gain
      // nothing from an add.
      builder_.NoteSection(name, text);
      return real_->AddScriptSection(name, code, codeLength, lineOffset);
    }
    std::string text = codeLength ? std::string(code, codeLength) : std::string(code ? code : "");
    int r = builder_.preproCallback_(text.c_str(), name, lineOffset, &builder_, builder_.preproParam_);
    // A callback that returns -5 makes the whole add return -5, and later includes no longer reach
    // it. Zero and positive results both count as 0.
    if (r < 0) result_ = r;
    return r < 0 ? r : 0;
  }

  asIScriptEngine* GetEngine() const override { return real_->GetEngine(); }
  void SetName(const char* name) override { real_->SetName(name); }
  const char* GetName() const override { return real_->GetName(); }
  void Discard() override { real_->Discard(); }
  int Build() override { return real_->Build(); }
  int CompileFunction(const char* sectionName, const char* code, int lineOffset, asDWORD compileFlags,
                      asIScriptFunction** outFunc) override {
    return real_->CompileFunction(sectionName, code, lineOffset, compileFlags, outFunc);
  }
  int CompileGlobalVar(const char* sectionName, const char* code, int lineOffset) override {
    return real_->CompileGlobalVar(sectionName, code, lineOffset);
  }
  asDWORD SetAccessMask(asDWORD accessMask) override { return real_->SetAccessMask(accessMask); }
  int SetDefaultNamespace(const char* nameSpace) override { return real_->SetDefaultNamespace(nameSpace); }
  const char* GetDefaultNamespace() const override { return real_->GetDefaultNamespace(); }
  asUINT GetFunctionCount() const override { return real_->GetFunctionCount(); }
  asIScriptFunction* GetFunctionByIndex(asUINT index) const override {
    return real_->GetFunctionByIndex(index);
  }
  asIScriptFunction* GetFunctionByDecl(const char* decl) const override {
    return real_->GetFunctionByDecl(decl);
  }
  asIScriptFunction* GetFunctionByName(const char* name) const override {
    return real_->GetFunctionByName(name);
  }
  int RemoveFunction(asIScriptFunction* func) override { return real_->RemoveFunction(func); }
  int ResetGlobalVars(asIScriptContext* ctx) override { return real_->ResetGlobalVars(ctx); }
  asUINT GetGlobalVarCount() const override { return real_->GetGlobalVarCount(); }
  int GetGlobalVarIndexByName(const char* name) const override {
    return real_->GetGlobalVarIndexByName(name);
  }
  int GetGlobalVarIndexByDecl(const char* decl) const override {
    return real_->GetGlobalVarIndexByDecl(decl);
  }
  const char* GetGlobalVarDeclaration(asUINT index, bool includeNamespace) const override {
    return real_->GetGlobalVarDeclaration(index, includeNamespace);
  }
  int GetGlobalVar(asUINT index, const char** name, const char** nameSpace, int* typeId,
                   bool* isConst) const override {
    return real_->GetGlobalVar(index, name, nameSpace, typeId, isConst);
  }
  void* GetAddressOfGlobalVar(asUINT index) override { return real_->GetAddressOfGlobalVar(index); }
  int RemoveGlobalVar(asUINT index) override { return real_->RemoveGlobalVar(index); }
  asUINT GetObjectTypeCount() const override { return real_->GetObjectTypeCount(); }
  asITypeInfo* GetObjectTypeByIndex(asUINT index) const override {
    return real_->GetObjectTypeByIndex(index);
  }
  int GetTypeIdByDecl(const char* decl) const override { return real_->GetTypeIdByDecl(decl); }
  asITypeInfo* GetTypeInfoByName(const char* name) const override { return real_->GetTypeInfoByName(name); }
  asITypeInfo* GetTypeInfoByDecl(const char* decl) const override { return real_->GetTypeInfoByDecl(decl); }
  asUINT GetEnumCount() const override { return real_->GetEnumCount(); }
  asITypeInfo* GetEnumByIndex(asUINT index) const override { return real_->GetEnumByIndex(index); }
  asUINT GetTypedefCount() const override { return real_->GetTypedefCount(); }
  asITypeInfo* GetTypedefByIndex(asUINT index) const override { return real_->GetTypedefByIndex(index); }
  asUINT GetImportedFunctionCount() const override { return real_->GetImportedFunctionCount(); }
  int GetImportedFunctionIndexByDecl(const char* decl) const override {
    return real_->GetImportedFunctionIndexByDecl(decl);
  }
  const char* GetImportedFunctionDeclaration(asUINT importIndex) const override {
    return real_->GetImportedFunctionDeclaration(importIndex);
  }
  const char* GetImportedFunctionSourceModule(asUINT importIndex) const override {
    return real_->GetImportedFunctionSourceModule(importIndex);
  }
  int BindImportedFunction(asUINT importIndex, asIScriptFunction* func) override {
    return real_->BindImportedFunction(importIndex, func);
  }
  int UnbindImportedFunction(asUINT importIndex) override {
    return real_->UnbindImportedFunction(importIndex);
  }
  int BindAllImportedFunctions() override { return real_->BindAllImportedFunctions(); }
  int UnbindAllImportedFunctions() override { return real_->UnbindAllImportedFunctions(); }
  int SaveByteCode(asIBinaryStream* out, bool stripDebugInfo) const override {
    return real_->SaveByteCode(out, stripDebugInfo);
  }
  int LoadByteCode(asIBinaryStream* in, bool* wasDebugInfoStripped) override {
    return real_->LoadByteCode(in, wasDebugInfoStripped);
  }
  void* SetUserData(void* data, asPWORD type) override { return real_->SetUserData(data, type); }
  void* GetUserData(asPWORD type) const override { return real_->GetUserData(type); }

 private:
  asIScriptModule* real_;
  CScriptBuilder& builder_;
  int result_ = 0;
};

void CScriptBuilder::SetPreproCallback(PREPROCALLBACK_t callback, void* userParam) {
  preproCallback_ = callback;
  preproParam_ = callback ? userParam : nullptr;
}

// Sections "a" with text "x" and "b" with text "y" give a, zero, x, zero, b, zero, y, zero in
// moduleText_ and "a, b" in sectionNames_. The zero characters keep name "ab" with text "c" apart
// from name "a" with text "bc".
void CScriptBuilder::NoteSection(const char* name, std::string_view text) {
  const std::string section = name ? name : "";
  moduleText_.append(section).push_back('\0');
  moduleText_.append(text).push_back('\0');
  if (!sectionNames_.empty()) sectionNames_ += ", ";
  sectionNames_ += section;
}

// The counts and records are cleared before the SDK's call, so they are empty even when that call
// fails.
int CScriptBuilder::StartNewModule(asIScriptEngine* inEngine, const char* moduleName) {
  bounds_.Reset();
  moduleText_.clear();
  sectionNames_.clear();
  return AngelScript::CScriptBuilder::StartNewModule(inEngine, moduleName);
}

// Returns false in every case, so that a check can be written as "passed or Refuse" in one
// expression.
bool CScriptBuilder::Refuse(const char* section, const CScriptTextBounds::SRefusal& refusal) {
  engine->WriteMessage(section ? section : "", refusal.row, refusal.column, asMSGTYPE_ERROR,
                       CScriptTextBounds::Describe(refusal).c_str());
  return false;
}

// Add counts this text on top of the module's earlier sections, so a short section can be refused
// because of what came before it.
bool CScriptBuilder::CheckSection(const char* section, const char* code, size_t length) {
  CScriptTextBounds::SRefusal refusal;
  const std::string_view text(code ? code : "", code && length == 0 ? std::strlen(code) : length);
  return bounds_.Add(text, refusal) || Refuse(section, refusal);
}

// Judges this one length and leaves bounds_ untouched, so the text is not counted twice when
// CheckSection adds it later.
bool CScriptBuilder::CheckSize(const char* section, size_t length) {
  CScriptTextBounds::SRefusal refusal;
  return CScriptTextBounds::CheckSize(length, refusal) || Refuse(section, refusal);
}

template <typename Add>
int CScriptBuilder::AddThroughCallback(Add add) {
  // An include added while a section is being added is already inside the stand-in.
  if (adding_) return add();
  adding_ = true;
  CPreproModule standIn(module, *this);
  asIScriptModule* real = module;
  // The SDK's builder switches this property on when it hands over a section, so the value is
  // saved here and put back after the add.
  asPWORD copySections = engine->GetEngineProperty(asEP_COPY_SCRIPT_SECTIONS);
  module = &standIn;
  int r = add();
  module = real;
  adding_ = false;
  engine->SetEngineProperty(asEP_COPY_SCRIPT_SECTIONS, copySections);
  return standIn.GetResult() < 0 ? standIn.GetResult() : r;
}

int CScriptBuilder::AddSectionFromFile(const char* filename) {
  // The SDK's builder dereferences its engine and module without checking.
  if (!engine || !module || !filename) return -1;
  // The SDK's builder reads the whole file: one too long for the bounds is not read.
  struct stat status {};
  // When stat fails, for instance on a missing file, the size test is skipped and the SDK's method
  // reports the failure itself.
  if (stat(filename, &status) == 0 && !CheckSize(filename, static_cast<size_t>(status.st_size))) return -1;
  return AddThroughCallback([&] { return AngelScript::CScriptBuilder::AddSectionFromFile(filename); });
}

int CScriptBuilder::AddSectionFromMemory(const char* sectionName, const char* scriptCode,
                                         unsigned int scriptLength, int lineOffset) {
  if (!engine || !module || !sectionName || !scriptCode) return -1;
  if (!CheckSize(sectionName, scriptLength ? scriptLength : std::strlen(scriptCode))) return -1;
  return AddThroughCallback([&] {
    return AngelScript::CScriptBuilder::AddSectionFromMemory(sectionName, scriptCode, scriptLength,
                                                             lineOffset);
  });
}

}  // namespace Omber::AngelScriptEngine

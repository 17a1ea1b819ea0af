#include <Omber/AngelScriptEngine/ScriptBuilder.h>

using namespace AngelScript;

namespace Omber::AngelScriptEngine {

// The SDK's builder hands each pre-processed section to its module's
// AddScriptSection and has no hook of its own. While a callback is set, the
// builder's module is this stand-in: it passes the sections to the callback
// and everything else to the real module.
class CScriptBuilder::CPreproModule final : public asIScriptModule {
 public:
  CPreproModule(asIScriptModule* real, CScriptBuilder& builder) : m_real(real), m_builder(builder) {}

  int GetResult() const { return m_result; }

  int AddScriptSection(const char* name, const char* code, size_t codeLength, int lineOffset) override {
    // After a refusal the rest of the section's includes still pass through
    // the SDK's code; they are not handed on.
    if (m_result < 0) return m_result;
    std::string text = codeLength ? std::string(code, codeLength) : std::string(code ? code : "");
    int r = m_builder.m_preproCallback(text.c_str(), name, lineOffset, &m_builder, m_builder.m_preproParam);
    if (r < 0) m_result = r;
    return r < 0 ? r : 0;
  }

  asIScriptEngine* GetEngine() const override { return m_real->GetEngine(); }
  void SetName(const char* name) override { m_real->SetName(name); }
  const char* GetName() const override { return m_real->GetName(); }
  void Discard() override { m_real->Discard(); }
  int Build() override { return m_real->Build(); }
  int CompileFunction(const char* sectionName, const char* code, int lineOffset, asDWORD compileFlags,
                      asIScriptFunction** outFunc) override {
    return m_real->CompileFunction(sectionName, code, lineOffset, compileFlags, outFunc);
  }
  int CompileGlobalVar(const char* sectionName, const char* code, int lineOffset) override {
    return m_real->CompileGlobalVar(sectionName, code, lineOffset);
  }
  asDWORD SetAccessMask(asDWORD accessMask) override { return m_real->SetAccessMask(accessMask); }
  int SetDefaultNamespace(const char* nameSpace) override { return m_real->SetDefaultNamespace(nameSpace); }
  const char* GetDefaultNamespace() const override { return m_real->GetDefaultNamespace(); }
  asUINT GetFunctionCount() const override { return m_real->GetFunctionCount(); }
  asIScriptFunction* GetFunctionByIndex(asUINT index) const override {
    return m_real->GetFunctionByIndex(index);
  }
  asIScriptFunction* GetFunctionByDecl(const char* decl) const override {
    return m_real->GetFunctionByDecl(decl);
  }
  asIScriptFunction* GetFunctionByName(const char* name) const override {
    return m_real->GetFunctionByName(name);
  }
  int RemoveFunction(asIScriptFunction* func) override { return m_real->RemoveFunction(func); }
  int ResetGlobalVars(asIScriptContext* ctx) override { return m_real->ResetGlobalVars(ctx); }
  asUINT GetGlobalVarCount() const override { return m_real->GetGlobalVarCount(); }
  int GetGlobalVarIndexByName(const char* name) const override {
    return m_real->GetGlobalVarIndexByName(name);
  }
  int GetGlobalVarIndexByDecl(const char* decl) const override {
    return m_real->GetGlobalVarIndexByDecl(decl);
  }
  const char* GetGlobalVarDeclaration(asUINT index, bool includeNamespace) const override {
    return m_real->GetGlobalVarDeclaration(index, includeNamespace);
  }
  int GetGlobalVar(asUINT index, const char** name, const char** nameSpace, int* typeId,
                   bool* isConst) const override {
    return m_real->GetGlobalVar(index, name, nameSpace, typeId, isConst);
  }
  void* GetAddressOfGlobalVar(asUINT index) override { return m_real->GetAddressOfGlobalVar(index); }
  int RemoveGlobalVar(asUINT index) override { return m_real->RemoveGlobalVar(index); }
  asUINT GetObjectTypeCount() const override { return m_real->GetObjectTypeCount(); }
  asITypeInfo* GetObjectTypeByIndex(asUINT index) const override {
    return m_real->GetObjectTypeByIndex(index);
  }
  int GetTypeIdByDecl(const char* decl) const override { return m_real->GetTypeIdByDecl(decl); }
  asITypeInfo* GetTypeInfoByName(const char* name) const override { return m_real->GetTypeInfoByName(name); }
  asITypeInfo* GetTypeInfoByDecl(const char* decl) const override { return m_real->GetTypeInfoByDecl(decl); }
  asUINT GetEnumCount() const override { return m_real->GetEnumCount(); }
  asITypeInfo* GetEnumByIndex(asUINT index) const override { return m_real->GetEnumByIndex(index); }
  asUINT GetTypedefCount() const override { return m_real->GetTypedefCount(); }
  asITypeInfo* GetTypedefByIndex(asUINT index) const override { return m_real->GetTypedefByIndex(index); }
  asUINT GetImportedFunctionCount() const override { return m_real->GetImportedFunctionCount(); }
  int GetImportedFunctionIndexByDecl(const char* decl) const override {
    return m_real->GetImportedFunctionIndexByDecl(decl);
  }
  const char* GetImportedFunctionDeclaration(asUINT importIndex) const override {
    return m_real->GetImportedFunctionDeclaration(importIndex);
  }
  const char* GetImportedFunctionSourceModule(asUINT importIndex) const override {
    return m_real->GetImportedFunctionSourceModule(importIndex);
  }
  int BindImportedFunction(asUINT importIndex, asIScriptFunction* func) override {
    return m_real->BindImportedFunction(importIndex, func);
  }
  int UnbindImportedFunction(asUINT importIndex) override {
    return m_real->UnbindImportedFunction(importIndex);
  }
  int BindAllImportedFunctions() override { return m_real->BindAllImportedFunctions(); }
  int UnbindAllImportedFunctions() override { return m_real->UnbindAllImportedFunctions(); }
  int SaveByteCode(asIBinaryStream* out, bool stripDebugInfo) const override {
    return m_real->SaveByteCode(out, stripDebugInfo);
  }
  int LoadByteCode(asIBinaryStream* in, bool* wasDebugInfoStripped) override {
    return m_real->LoadByteCode(in, wasDebugInfoStripped);
  }
  void* SetUserData(void* data, asPWORD type) override { return m_real->SetUserData(data, type); }
  void* GetUserData(asPWORD type) const override { return m_real->GetUserData(type); }

 private:
  asIScriptModule* m_real;
  CScriptBuilder& m_builder;
  int m_result = 0;
};

void CScriptBuilder::SetPreproCallback(PREPROCALLBACK_t callback, void* userParam) {
  m_preproCallback = callback;
  m_preproParam = callback ? userParam : nullptr;
}

template <typename Add>
int CScriptBuilder::AddThroughCallback(Add add) {
  CPreproModule standIn(module, *this);
  asIScriptModule* real = module;
  asPWORD copySections = engine->GetEngineProperty(asEP_COPY_SCRIPT_SECTIONS);
  module = &standIn;
  int r = add();
  module = real;
  engine->SetEngineProperty(asEP_COPY_SCRIPT_SECTIONS, copySections);
  return standIn.GetResult() < 0 ? standIn.GetResult() : r;
}

int CScriptBuilder::AddSectionFromFile(const char* filename) {
  // The SDK's builder dereferences its engine and module without checking.
  if (!engine || !module || !filename) return -1;
  if (!m_preproCallback) return AngelScript::CScriptBuilder::AddSectionFromFile(filename);
  return AddThroughCallback([&] { return AngelScript::CScriptBuilder::AddSectionFromFile(filename); });
}

int CScriptBuilder::AddSectionFromMemory(const char* sectionName, const char* scriptCode,
                                         unsigned int scriptLength, int lineOffset) {
  if (!engine || !module || !sectionName || !scriptCode) return -1;
  if (!m_preproCallback)
    return AngelScript::CScriptBuilder::AddSectionFromMemory(sectionName, scriptCode, scriptLength,
                                                             lineOffset);
  return AddThroughCallback([&] {
    return AngelScript::CScriptBuilder::AddSectionFromMemory(sectionName, scriptCode, scriptLength,
                                                             lineOffset);
  });
}

}  // namespace Omber::AngelScriptEngine

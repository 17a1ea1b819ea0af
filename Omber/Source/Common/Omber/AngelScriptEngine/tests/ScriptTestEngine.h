#pragma once

// A bare AngelScript engine with the std string, array, dictionary and any
// add-ons, for testing the script interfaces on their own, without the
// engine wrapper. Compile messages are collected as "section(row:col) text".

#include <angelscript.h>
#include <angelscript/scriptany.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scripthelper.h>
#include <angelscript/scriptstdstring.h>

#include <string>
#include <vector>

namespace Omber::AngelScriptEngine::Testing {

class CScriptTestEngine {
 public:
  explicit CScriptTestEngine(bool unsafeReferences = true) {
    engine_ = AngelScript::asCreateScriptEngine(ANGELSCRIPT_VERSION);
    engine_->SetMessageCallback(asFUNCTION(MessageCallback), this, AngelScript::asCALL_CDECL);
    engine_->SetEngineProperty(AngelScript::asEP_ALLOW_UNSAFE_REFERENCES, unsafeReferences);
    AngelScript::RegisterStdString(engine_);
    AngelScript::RegisterScriptArray(engine_, true);
    AngelScript::RegisterStdStringUtils(engine_);
    AngelScript::RegisterScriptDictionary(engine_);
    AngelScript::RegisterScriptAny(engine_);
  }
  ~CScriptTestEngine() { engine_->ShutDownAndRelease(); }
  CScriptTestEngine(const CScriptTestEngine&) = delete;
  CScriptTestEngine& operator=(const CScriptTestEngine&) = delete;

  AngelScript::asIScriptEngine* operator->() const { return engine_; }
  AngelScript::asIScriptEngine* Get() const { return engine_; }

  // Runs the statements; the result of the context (0 when they finished).
  // An exception's text is kept in LastException().
  int Run(const std::string& code) {
    AngelScript::asIScriptContext* ctx = engine_->CreateContext();
    ctx->SetExceptionCallback(asFUNCTION(ExceptionCallback), this, AngelScript::asCALL_CDECL);
    lastException_.clear();
    AngelScript::asIScriptModule* module = engine_->GetModule("test", AngelScript::asGM_CREATE_IF_NOT_EXISTS);
    int r = AngelScript::ExecuteString(engine_, code.c_str(), module, ctx);
    ctx->Release();
    return r;
  }

  // Evaluates an expression of type string.
  std::string EvalString(const std::string& expression) {
    std::string result;
    AngelScript::asIScriptModule* module = engine_->GetModule("test", AngelScript::asGM_CREATE_IF_NOT_EXISTS);
    AngelScript::ExecuteString(engine_, ("return " + expression + ";").c_str(), &result,
                               engine_->GetTypeIdByDecl("string"), module);
    return result;
  }

  const std::vector<std::string>& Messages() const { return messages_; }
  const std::string& LastException() const { return lastException_; }

 private:
  static void MessageCallback(const AngelScript::asSMessageInfo* msg, void* param) {
    static_cast<CScriptTestEngine*>(param)->messages_.push_back(
        std::string(msg->section) + "(" + std::to_string(msg->row) + ":" + std::to_string(msg->col) + ") " +
        msg->message);
  }
  static void ExceptionCallback(AngelScript::asIScriptContext* ctx, void* param) {
    static_cast<CScriptTestEngine*>(param)->lastException_ = ctx->GetExceptionString();
  }

  AngelScript::asIScriptEngine* engine_;
  std::vector<std::string> messages_;
  std::string lastException_;
};

}  // namespace Omber::AngelScriptEngine::Testing

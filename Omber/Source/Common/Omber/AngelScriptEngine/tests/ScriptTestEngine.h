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
    m_engine = AngelScript::asCreateScriptEngine(ANGELSCRIPT_VERSION);
    m_engine->SetMessageCallback(asFUNCTION(MessageCallback), this, AngelScript::asCALL_CDECL);
    m_engine->SetEngineProperty(AngelScript::asEP_ALLOW_UNSAFE_REFERENCES, unsafeReferences);
    AngelScript::RegisterStdString(m_engine);
    AngelScript::RegisterScriptArray(m_engine, true);
    AngelScript::RegisterStdStringUtils(m_engine);
    AngelScript::RegisterScriptDictionary(m_engine);
    AngelScript::RegisterScriptAny(m_engine);
  }
  ~CScriptTestEngine() { m_engine->ShutDownAndRelease(); }
  CScriptTestEngine(const CScriptTestEngine&) = delete;
  CScriptTestEngine& operator=(const CScriptTestEngine&) = delete;

  AngelScript::asIScriptEngine* operator->() const { return m_engine; }
  AngelScript::asIScriptEngine* Get() const { return m_engine; }

  // Runs the statements; the result of the context (0 when they finished).
  // An exception's text is kept in LastException().
  int Run(const std::string& code) {
    AngelScript::asIScriptContext* ctx = m_engine->CreateContext();
    ctx->SetExceptionCallback(asFUNCTION(ExceptionCallback), this, AngelScript::asCALL_CDECL);
    m_lastException.clear();
    AngelScript::asIScriptModule* module =
        m_engine->GetModule("test", AngelScript::asGM_CREATE_IF_NOT_EXISTS);
    int r = AngelScript::ExecuteString(m_engine, code.c_str(), module, ctx);
    ctx->Release();
    return r;
  }

  // Evaluates an expression of type string.
  std::string EvalString(const std::string& expression) {
    std::string result;
    AngelScript::asIScriptModule* module =
        m_engine->GetModule("test", AngelScript::asGM_CREATE_IF_NOT_EXISTS);
    AngelScript::ExecuteString(m_engine, ("return " + expression + ";").c_str(), &result,
                               m_engine->GetTypeIdByDecl("string"), module);
    return result;
  }

  const std::vector<std::string>& Messages() const { return m_messages; }
  const std::string& LastException() const { return m_lastException; }

 private:
  static void MessageCallback(const AngelScript::asSMessageInfo* msg, void* param) {
    static_cast<CScriptTestEngine*>(param)->m_messages.push_back(
        std::string(msg->section) + "(" + std::to_string(msg->row) + ":" + std::to_string(msg->col) + ") " +
        msg->message);
  }
  static void ExceptionCallback(AngelScript::asIScriptContext* ctx, void* param) {
    static_cast<CScriptTestEngine*>(param)->m_lastException = ctx->GetExceptionString();
  }

  AngelScript::asIScriptEngine* m_engine;
  std::vector<std::string> m_messages;
  std::string m_lastException;
};

}  // namespace Omber::AngelScriptEngine::Testing

#pragma once

#include <Omber/AngelScriptEngine/ScriptTextBounds.h>

#include <angelscript.h>
#include <angelscript/scriptbuilder.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace Omber::AngelScriptEngine {

class CScriptBuilder;

// Receives each section that the builder has pre-processed (conditional code
// resolved, metadata extracted, #include and #pragma lines blanked): the text,
// the section name, the section's line offset, the builder and the user
// pointer. A negative result ends the processing of that section with that
// result.
typedef int (*PREPROCALLBACK_t)(const char* code, const char* sectionName, int lineOffset,
                                CScriptBuilder* builder, void* userParam);

// The AngelScript SDK's script builder with a pre-processing callback. Without
// a callback it is the SDK's builder unchanged. With one, every pre-processed
// section, each included file included, goes to the callback in the builder's
// order instead of into the module, and the engine's copy-script-sections
// property is left as it was; the module then receives nothing. Used to write
// a script and its includes out as one pre-processed file.
// Every section, each included file included, is checked against one
// CScriptTextBounds for the module (the text of all of them together, its
// nesting, functions and declarations) before it reaches the module or the
// callback: a section past a bound is refused with an Error naming the bound
// and its place, through the engine's message callback, and the add fails. A
// file or text longer than the bounds' text limit is not even read.
// Thread: one thread at a time, the one that uses the builder's engine.
class CScriptBuilder : public AngelScript::CScriptBuilder {
 public:
  CScriptBuilder() = default;

  // Stores the callback and its user pointer; a null callback removes it.
  // Starting a new module keeps both.
  void SetPreproCallback(PREPROCALLBACK_t callback, void* userParam);
  PREPROCALLBACK_t GetPreproCallback() const { return preproCallback_; }

  // As the SDK's: 1 when the section was added, 0 when a section of that name
  // was added before, negative on failure (also the callback's negative
  // result, and -1 when no module was started).
  int AddSectionFromFile(const char* filename);
  // The SDK's, with the text bounds of the new module counted from zero.
  int StartNewModule(AngelScript::asIScriptEngine* engine, const char* moduleName);
  int AddSectionFromMemory(const char* sectionName, const char* scriptCode, unsigned int scriptLength = 0,
                           int lineOffset = 0);

  // What the module has received since it was started: each section's name
  // and text, one after the other (what a build of it compiles).
  const std::string& GetModuleText() const { return moduleText_; }
  // The names of the module's sections, ", " between them.
  const std::string& GetSectionNames() const { return sectionNames_; }

 private:
  class CPreproModule;
  template <typename Add>
  int AddThroughCallback(Add add);
  bool CheckSection(const char* section, const char* code, std::size_t length);
  bool CheckSize(const char* section, std::size_t length);
  void NoteSection(const char* name, std::string_view text);
  bool Refuse(const char* section, const CScriptTextBounds::SRefusal& refusal);

  CScriptTextBounds bounds_;
  std::string moduleText_;
  std::string sectionNames_;
  bool adding_ = false;
  PREPROCALLBACK_t preproCallback_ = nullptr;
  void* preproParam_ = nullptr;
};

}  // namespace Omber::AngelScriptEngine

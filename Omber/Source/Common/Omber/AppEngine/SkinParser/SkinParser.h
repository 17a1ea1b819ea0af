#pragma once
// CSkinParser: reads skin and model files (XML in the skin language) with the
// xerces-c SAX2 reader and turns them into a stream of element events for the
// handlers registered by tag name. Between the reader and the handlers it
// applies the language's pre-processing: the directives INCLUDE,
// INCLUDE_ONCE, DEFINE, UNDEFINE, TEMPLATE, VARIABLE, LOCAL_VARIABLE and
// REPEAT, element definitions, template instantiation, the expansion of
// "$name$" variables in attribute values, the root-element check and tag
// recording.
//
// Skins come from outside, so every parse is bounded: files are read only when
// they are regular files whose real path lies below the top-level file's
// folder (or the root directory for texts) or a folder the owner added
// (AddAllowedFolder), includes nest 32 deep at most and never include a file
// that is being read, no external DTD or entity is loaded, entities expand
// 1,000 times at most and hold 16,384 characters at most, a REPEAT counts 100,000 at most, definition chains
// have 32 links at most, and a parse that grows past 512 nesting levels ends with an Error. Every parse
// draws from a load budget (CSkinLoadBudget, shared with the parses of the worker models a skin builds
// and, through parts, with its sub-skins): elements, attribute text (no value expands past 64 KiB),
// formula text and worker models; a parse ends with an Error naming the limit and the element when it
// runs out. Scripts (VARIABLE "script", the root's "build_time_script_include") run within a time budget and,
// unless the owner trusts the skin (SetTrustedSkin), without system or file access.
//
// Messages go to the message log given at construction. Errors and Warnings
// that do not give a line themselves end with the place they refer to:
// " (file:line)", the file relative to the root directory, or " (line N)"
// while a text is read.
//
// Numbers are read in the C locale: every parse switches the parsing thread
// (not the process) to the "C" locale and restores the previous one.
//
// Thread safety: none; a parser is used by one thread at a time, the thread
// that loads the skin or model, and holds no lock. Not real-time safe.
// Life cycle: register handlers (ResetTags, SetRootTag, RegisterStartTag,
// RegisterEndTag, SetVariable) before each parse, then ParseFile or
// ParseString. Definitions, templates, variables and the root directory live
// for one parse; registered handlers, the root tag and the current file stay.

#include <Omber/AppEngine/SkinParser/DefineParser.h>
#include <Omber/AppEngine/SkinParser/OwningCharHashMap.h>
#include <Omber/AppEngine/SkinParser/ParserElementHandler.h>
#include <Omber/AppEngine/SkinParser/SkinLoadBudget.h>
#include <Omber/AppEngine/SkinParser/TemplateParser.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/DynamicVector.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/CoreUtilities/CharHashMap.h>
#include <Omber/Serialization/DataStream.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/System/FileConfinement.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Omber::AngelScriptEngine {
class CASEngine;
}

namespace Omber::AppEngine {

class CSkinParser : public virtual IParserElementHandler {
 public:
  using TStartHandler = Core::TIArgReturnCommand<bool, Containers::IConstNamedAttributes const&>;
  using TEndHandler = Core::TIReturnCommand<bool>;
  using TNameParts = Core::TDynamicVector<char const*, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  // The REPEAT element being read: filled at its start, cleared at its end.
  class CRepeatData {
   public:
    void Clear();
    int count = 0;
    int start = 0;
    Core::CCharString indexList;
    Core::CCharString indexName;
    bool recording = false;
  };

  // A serializable view of a parser's paths (bit 1: its root folder and
  // current file, the folders it may read and its trust), variables (2),
  // templates (4) and definitions (8), to start another parser with the
  // context of this one. The parser must outlive the state.
  class CPublicState : public virtual Serialization::ISerializable {
   public:
    CPublicState(CSkinParser& parser, int parts) : parser_(parser), parts_(parts) {}
    // "rootFilePath", "currentFile", "defines", "templates", "variables", each
    // when its bit is set; true when every write succeeded.
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    // Reads the selected entries into the parser; true when all read, else
    // the stream's IsIncremental.
    bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

   private:
    // Counts deadline steps for copying `stream`'s content (an in-memory
    // state; other streams are not measured).
    void ChargeCopy(Serialization::IReadDataStream const* stream) const;

    CSkinParser& parser_;
    int parts_;
  };

  // Limits of one parse.
  static constexpr int kMaxIncludeDepth = 32;
  // The largest file (skin, include, script or one a model names) read.
  static constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;
  static constexpr int kMaxDefinitionLinks = 32;
  static constexpr int kMaxTemplateRecursion = 128;
  static constexpr int kMaxRepeatCount = 100000;
  static constexpr long long kMaxElements = CSkinLoadBudget::kMaxElements;
  static constexpr int kMaxNesting = 512;
  static constexpr int kMaxEntityExpansions = 1000;
  static constexpr int kMaxEntityLength = 16384;
  // What each attribute of an element costs besides its name and value, in characters of attribute text:
  // an element of a hundred thousand empty attributes costs what it takes to store and hand them on.
  static constexpr long long kAttributeCost = 32;

  explicit CSkinParser(Core::IMessageLog& log);
  CSkinParser(CSkinParser const&) = delete;
  CSkinParser& operator=(CSkinParser const&) = delete;
  ~CSkinParser() override;

  // "SKIN" for skins, "MODEL" for models; empty or null switches the check off.
  void SetRootTag(char const* tag);
  // Defines (or replaces) a variable for the next parse; a null name is ignored.
  void SetVariable(char const* name, char const* value);
  // The variables defined for the next parse (every parse empties them at its end).
  Containers::IConstNamedAttributes const& GetVariables() const { return variables_; }

  // The parser takes ownership of `handler`. With a null name the handler is
  // deleted at once and the result is false; a handler already registered for
  // the name is replaced and deleted.
  bool RegisterStartTag(char const* tag, TStartHandler& handler);
  void UnregisterStartTag(char const* tag);
  bool RegisterEndTag(char const* tag, TEndHandler& handler);
  void UnregisterEndTag(char const* tag);
  // Deletes every handler and registers the built-in directives again.
  void ResetTags();

  // Parse a whole document from a file (a relative path is taken below the
  // root directory, which then becomes the file's folder) or from a text (the
  // current file and root directory stay). True when nothing failed.
  bool ParseFile(char const* path);
  bool ParseString(char const* text);
  // Replays a recorded body (a collection item's) with its parameters as a
  // parse of its own, keeping the parser's context: its elements draw from
  // the load budget, and a limit passed ends the replay with an Error. True
  // when nothing failed.
  bool Replay(IParsedTemplate const& body, Containers::IConstNamedAttributes const& parameters);

  char const* GetRootDir() const { return rootDir_; }
  void SetRootDir(char const* folder) {
    rootDir_ = folder;
    TouchState();
  }
  char const* GetCurrentTag() const { return currentTag_; }
  char const* GetCurrentFile() const { return currentFile_; }
  // The position of the innermost running reader; 0 when none runs. Elements
  // replayed from a template or REPEAT report the tag that started the replay.
  int GetCurrentLineNumber() const;
  int GetCurrentColumnNumber() const;
  Core::IMessageLog& GetMessageLog() const { return log_; }

  // Whether the path names an existing regular file; answers are cached for
  // the parse under way.
  bool FileExists(char const* path) const;

  // Folders, besides the top-level file's folder, that includes and script
  // files may be read from (the plug-in's data, the user's skins).
  void AddAllowedFolder(char const* folder);
  void ClearAllowedFolders();
  // Whether skin scripts get system and file access; false by default. Only
  // skins that come with the plug-in itself are trusted.
  void SetTrustedSkin(bool trusted) {
    trustedSkin_ = trusted;
    TouchState();
  }
  bool IsTrustedSkin() const { return trustedSkin_; }
  // The folder below which an untrusted skin's scripts may write files (the plug-in's user data
  // folder); empty, the default, for none.
  void SetUserDataFolder(char const* folder) {
    userDataFolder_ = folder != nullptr ? folder : "";
    TouchState();
  }
  std::string const& GetUserDataFolder() const { return userDataFolder_; }
  // Whether `path` names an existing regular file below the top-level file's
  // folder or an allowed folder (after links are resolved): the files a skin
  // may have read besides its own.
  bool IsAllowedFile(char const* path) const;
  // The file opened for reading through the skin's folders (System::CFileConfinement: no link out,
  // no FIFO or device, no hard link to a file elsewhere but in the installed folder); closed, with
  // `why`, when refused. What reads it afterwards reads this descriptor.
  System::CFileDescriptor OpenAllowedFile(char const* path, std::string& why) const;
  // The folder whose files are read whatever their link count: a trusted skin's own folder (the
  // top-level file's), the product's installed files, which an install or a copy may have
  // hard-linked; empty for an untrusted skin.
  std::string GetInstalledFolder() const;
  // The folders files may be read from during the parse under way: the
  // top-level file's folder and the allowed folders.
  std::vector<std::string> GetAllowedFolders() const;
  // The real path (links resolved; empty when it does not exist), and
  // whether a real path lies strictly below a real folder.
  static std::string ResolvePath(char const* path);
  static bool IsPathBelow(std::string const& path, std::string const& folder);
  // Reads a file that a skin names as includes are read: a regular file below
  // the allowed folders, kMaxFileSize bytes at most. False, with an Error
  // naming the file, the reason and the place, when it cannot be read.
  bool ReadAllowedFile(char const* path, std::string& content);
  // The place of the element being handled, as messages end with it: " (line
  // N)" for a text, " (file:N)" for a file relative to the root folder; empty
  // outside a parse.
  std::string GetPlace() const { return BuildPlace(); }
  // The time one skin script may run; 1 second by default.
  void SetScriptTimeBudget(std::chrono::nanoseconds budget) { scriptBudget_ = budget; }
  std::chrono::nanoseconds GetScriptTimeBudget() const { return scriptBudget_; }

  // The dispatch of one element (from the reader, or replayed).
  bool StartElement(char const* tag, Containers::INamedAttributes& attributes) override;
  bool EndElement(char const* tag) override;

  // A new[] copy of `text` (the caller frees it) expanded with the parameters
  // of the innermost template instance and its REPEAT iterations, then with
  // the parser's variables. The result is bounded as values are (64 KiB, or
  // the text's own length when longer) and its growth is drawn from the load
  // budget; false, with a null result and an Error, past either.
  bool ReplaceVariables(char const* text, char*& result);

  // The load budget the parses draw from. Null (the default): every parse
  // draws from a fresh budget of its own. Otherwise every parse draws from
  // `budget` (the parser of a worker model shares its skin's), or with
  // `partPerParse` from a fresh part of it (a sub-skin loaded after its skin).
  void SetLoadBudget(std::shared_ptr<CSkinLoadBudget> budget, bool partPerParse = false);
  // The budget of the parse under way, else of the last parse (never null).
  std::shared_ptr<CSkinLoadBudget> const& GetLoadBudget() const { return budget_; }
  // Draws the length of a formula about to be evaluated from the load
  // budget; false, with an Error naming the limit and the element, when it
  // does not fit (during a parse, the parse then ends).
  bool ChargeFormula(char const* text);
  // Once the load is past its deadline (the work of the element being
  // handled stopped there: a formula's build, say): false, with the Error
  // naming the deadline and the element (one for the load), and during a
  // parse the parse ends. True while the deadline is ahead.
  bool CheckDeadline();
  // Takes `bytes` from the load budget's memory account for what the element
  // being handled builds (a widget: CSkinLoadBudget::kWidgetCost); false,
  // with an Error naming the ceiling and the element, when the skin's account
  // does not hold it (during a parse, the parse then ends).
  bool ChargeMemory(long long bytes);

  // An integer attribute: a plain decimal integer, else a formula truncated
  // toward zero (saturated to the int range). A missing attribute reads as 0.
  // False, with an Error naming the line, when the text is neither.
  bool ReadIntegerFormulaAttribute(Containers::IConstNamedAttributes const& attributes, char const* name,
                                   int& value);
  // A number or formula; a missing or empty attribute leaves `value` and
  // gives true.
  bool ReadDoubleFormulaAttribute(Containers::IConstNamedAttributes const& attributes, char const* name,
                                  double& value);
  // Paths against the root directory (new[] texts, or null); see
  // NamedAttributesUtils::BuildFilePathAttribute.
  char* GetFilePathAttribute(Containers::IConstNamedAttributes const& attributes, char const* name,
                             char const* nameSuffix, char const* fileSuffix);
  char* GetFilePathAttributeVector(Containers::IConstNamedAttributes const& attributes,
                                   TNameParts const& parts);
  char* GetFilePathAttributeMulti(Containers::IConstNamedAttributes const& attributes,
                                  TNameParts const& parts, TNameParts const& suffixes);

  // The public state of `parts`, written once into an immutable snapshot
  // that every caller shares until the state changes: the sub-skins and
  // collections declared between two changes of the paths, variables,
  // templates or definitions hold one copy, not one each.
  std::shared_ptr<Serialization::CMemDataObject const> GetStateSnapshot(int parts);

  // A new state object over this parser, owned by the caller.
  CPublicState* BuildPublicState(int parts);
  CPublicState* BuildPublicState(int parts) const;

  // Records the children of the element whose handler calls it, after
  // pre-processing, until StopRecordTags, which hands out the recorded tree
  // (owned by the caller, or null when nothing was being recorded) and gives
  // the attributes kept with the recording back through `where` (null for
  // none). The parser owns those attributes meanwhile: a parse that ends
  // inside the element (a fatal error, an end of file) drops them with the
  // recording. A recording already open keeps its own attributes; the new
  // ones are dropped.
  void StartRecordTags(std::unique_ptr<Containers::CNamedAttributes> attributes);
  IParsedTemplate* StopRecordTags(std::unique_ptr<Containers::CNamedAttributes>* where);

 protected:
  // Runs the handler registered for the tag; `handled` tells whether there was
  // one. Without one, an Info is logged and the result is true.
  virtual bool DoHandleStartTag(char const* tag, Containers::IConstNamedAttributes const& attributes,
                                bool& handled);
  virtual bool DoHandleEndTag(char const* tag, bool& handled);

 private:
  class CReader;
  class CPlaceLog;
  friend class CReader;
  friend class CPublicState;
  struct CParseAbort {};

  // Directives.
  bool StartInclude(Containers::IConstNamedAttributes const& attributes);
  bool StartIncludeOnce(Containers::IConstNamedAttributes const& attributes);
  bool StartDefine(Containers::IConstNamedAttributes const& attributes);
  bool EndDefine();
  bool StartUndefine(Containers::IConstNamedAttributes const& attributes);
  bool EndUndefine();
  bool StartTemplate(Containers::IConstNamedAttributes const& attributes);
  bool EndTemplate();
  bool StartVariable(Containers::IConstNamedAttributes const& attributes);
  bool StartLocalVariable(Containers::IConstNamedAttributes const& attributes);
  bool StartRepeat(Containers::IConstNamedAttributes const& attributes);
  bool EndRepeat();
  bool DummyEnd();
  void RegisterTags();
  void DeleteHandlers();

  // The parse.
  void PrepareParse();
  void TakeBudget();
  void FinishParse();
  bool RunParse(bool (CSkinParser::*read)(char const*), char const* what);
  bool ReadFile(char const* path);
  bool ReadString(char const* text);
  bool ReadBuffer(char const* bytes, std::size_t length, bool isText);
  bool CheckReadable(char const* path, std::string& realPath, std::shared_ptr<std::string const>& content,
                     bool include);
  bool ReadWholeFile(std::string const& name, int fd, std::string& content);
  bool IsBelowAllowedFolder(std::string const& realPath) const;
  void RunBuildTimeScript(Containers::IConstNamedAttributes const& attributes);
  AngelScriptEngine::CASEngine& GetScriptEngine();

  // Dispatch helpers.
  bool DispatchStart(char const* tag, Containers::INamedAttributes& attributes);
  bool DispatchEnd(char const* tag);
  bool InstantiateTemplate(char const* tag, IParsedTemplate& parsedTemplate,
                           Containers::IConstNamedAttributes const& attributes);
  void ExpandVariables(char const* element, Containers::INamedAttributes& attributes);
  // IParserElementHandler: template parameters, bounded as variables are.
  void ExpandParameters(char const* element, char const* attribute,
                        Containers::IConstNamedAttributes const& parameters,
                        Core::CCharString& text) override;
  // Replaces the variables of `variables` in `text`, within the value limit
  // and what is left of the budget's attribute text (whose growth is drawn
  // when `charge`); true when the text changed. Past a limit: an Error and
  // the load stops (the text stays).
  bool ExpandBounded(char const* element, char const* attribute,
                     Containers::IConstNamedAttributes const& variables, Core::CCharString& text,
                     bool charge);
  // Draws from the load budget; when it does not fit, an Error (`what`, the
  // element, the limit, "loading stopped" and the place) and the parse ends. Outside a
  // parse the result is then false.
  bool Charge(CSkinLoadBudget::EResource resource, long long amount, char const* what, char const* element);
  // Ends the parse: after an Error of the caller's, or quietly when a parse
  // sharing the budget stopped it. Outside a parse it only marks the failure.
  void StopParse();
  void LogBudgetError(CSkinLoadBudget::EResource resource, char const* what, char const* element);
  // The Error of a load past its deadline (once: not when the budget was stopped already).
  void LogDeadlineError(char const* element);
  void DecreaseDepth();
  void PopLocalVariables();
  void RefuseElement();
  // The attribute text an element is charged: names, values, and kAttributeCost for each attribute.
  static long long MeasureAttributes(Containers::IConstNamedAttributes const& attributes);
  [[noreturn]] void Abort(char const* text);

  // Marks the public state changed: the next snapshot is written afresh.
  void TouchState() { ++stateVersion_; }

  // Variables.
  bool IsVariableDefined(char const* name) const;
  void DefineBuiltInVariables();
  void DefineFileVariables();

  // Messages.
  void Log(Core::IMessageLog::EMessageType type, std::string const& text) const;
  std::string BuildPlace() const;

  Core::IMessageLog& log_;
  std::unique_ptr<CPlaceLog> placeLog_;
  mutable CoreUtilities::CharHashMap<bool> fileCache_;
  TOwningCharHashMap<TStartHandler> startHandlers_;
  TOwningCharHashMap<TEndHandler> endHandlers_;
  bool success_ = true;
  Core::CCharString currentTag_;
  bool rootSeen_ = false;
  std::unique_ptr<CDefineParser> definitions_;
  std::unique_ptr<CTemplateParser> templates_;
  std::unique_ptr<CTemplateParser> repeatRecorder_;
  CRepeatData repeat_;
  std::unique_ptr<CTemplateParser> tagRecorder_;
  std::unique_ptr<Containers::CNamedAttributes> recordAttributes_;
  int recordDepth_ = 0;
  bool inDefine_ = false;
  bool inUndefine_ = false;
  bool inTemplate_ = false;
  CReader* reader_ = nullptr;
  Containers::CNamedAttributes variables_;
  Core::CCharString rootTag_;
  Core::CCharString currentFile_;
  Core::CCharString rootDir_;
  std::set<std::string> includedOnce_;
  std::vector<std::unique_ptr<IParsedTemplateInstance>> instanceStack_;
  std::vector<IParsedTemplateInstance*> activeInstances_;
  std::vector<std::pair<int, std::string>> localVariables_;
  int depth_ = 0;
  std::unique_ptr<AngelScriptEngine::CASEngine> scriptEngine_;
  bool scriptEngineReady_ = false;

  // Bounds of the parse under way.
  std::vector<std::string> allowedFolders_;
  std::string parseBaseFolder_;
  std::vector<std::string> readingFiles_;
  // The files read during the parse, by real path: each is read once.
  std::map<std::string, std::shared_ptr<std::string const>> readFiles_;
  int readDepth_ = 0;
  int parseDepth_ = 0;
  bool replaying_ = false;
  std::shared_ptr<CSkinLoadBudget> ownerBudget_;
  bool partPerParse_ = false;
  std::shared_ptr<CSkinLoadBudget> budget_;
  // The element being dispatched, for the budget's messages.
  std::string element_;
  // The attribute text charged for the element being dispatched.
  long long elementText_ = 0;
  int nesting_ = 0;
  std::vector<int> refusedLevels_;
  bool trustedSkin_ = false;
  std::string userDataFolder_;
  std::chrono::nanoseconds scriptBudget_{std::chrono::seconds(1)};
  // The snapshots of the public state written since it last changed, by parts.
  unsigned long long stateVersion_ = 0;
  unsigned long long snapshotVersion_ = ~0ULL;
  std::map<int, std::shared_ptr<Serialization::CMemDataObject const>> snapshots_;
};

}  // namespace Omber::AppEngine

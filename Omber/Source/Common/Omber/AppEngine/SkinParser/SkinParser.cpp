#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/System/FileConfinement.h>

#include <Omber/AngelScriptEngine/ASEngine.h>
#include <Omber/AppEngine/Formula/FormulaBuilder.h>
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/XML/XMLNamedAttributes.h>
#include <Omber/AppEngine/XML/XMLTranscode.h>
#include <Omber/CoreUtilities/CharStringTokenizer.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/CoreUtilities/StdCharStringUtils.h>
#include <Omber/Serialization/NamedAttributesSerializer.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>
#include <Omber/System/Shell.h>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Omber::AppEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;
using Containers::INamedAttributes;
using Core::IMessageLog;
namespace CharUtils = CoreUtilities::CharUtils;

namespace {

// The XML library, initialised once per process and terminated when the
// module unloads.
void EnsureXmlLibrary() {
  struct CLibrary {
    CLibrary() { xercesc::XMLPlatformUtils::Initialize(); }
    ~CLibrary() { xercesc::XMLPlatformUtils::Terminate(); }
  };
  static CLibrary const library;
}

// Switches the calling thread to the "C" locale for its lifetime.
class CCLocaleScope {
 public:
  CCLocaleScope() {
    static locale_t const cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    previous_ = cLocale ? uselocale(cLocale) : static_cast<locale_t>(nullptr);
  }
  CCLocaleScope(CCLocaleScope const&) = delete;
  CCLocaleScope& operator=(CCLocaleScope const&) = delete;
  ~CCLocaleScope() {
    if (previous_) uselocale(previous_);
  }

 private:
  locale_t previous_;
};

std::string RealPath(char const* path) {
  if (CharUtils::IsEmpty(path)) return {};
  char* resolved = realpath(path, nullptr);
  if (!resolved) return {};
  std::string result(resolved);
  std::free(resolved);
  return result;
}

bool IsBelow(std::string const& path, std::string const& folder) {
  if (folder.empty()) return false;
  if (folder == "/") return true;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// A formula value as variable text: a decimal integer when it is one that
// fits 32 bits, else up to 20 significant digits.
std::string FormatNumber(double value) {
  if (value >= INT_MIN && value <= INT_MAX && value == std::trunc(value)) {
    return std::to_string(static_cast<int>(value));
  }
  Core::CCharString text;
  CoreUtilities::StdCharStringUtils::ConvertToString(value, text, false, 0);
  return text.GetChar();
}

int SaturateToInt(double value) {
  if (std::isnan(value)) return 0;
  double const truncated = std::trunc(value);
  if (truncated <= INT_MIN) return INT_MIN;
  if (truncated >= INT_MAX) return INT_MAX;
  return static_cast<int>(truncated);
}

std::string Text(char const* text) {
  return CharUtils::NonNullString(text);
}

// The report of a formula that does not build: the text (its first 200 bytes
// when longer) and the limit of the formula language it is over, if any.
std::string InvalidFormula(char const* text) {
  std::string quoted = Text(text);
  if (quoted.size() > 200) {
    std::size_t cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(quoted[cut]) & 0xC0) == 0x80) --cut;
    quoted = quoted.substr(0, cut) + "...";
  }
  std::string const limit = CFormulaBuilder::GetLimitError(text);
  return "'" + quoted + "' is an invalid formula" + (limit.empty() ? "." : ": " + limit + ".");
}

// Whether a line of the script is an "#include" directive ('#', optional
// blanks, "include").
bool HasIncludeDirective(std::string const& code) {
  for (std::size_t at = code.find('#'); at != std::string::npos; at = code.find('#', at + 1)) {
    std::size_t next = at + 1;
    while (next < code.size() && (code[next] == ' ' || code[next] == '\t')) ++next;
    if (code.compare(next, 7, "include") == 0) return true;
  }
  return false;
}

struct CBuiltInFolders {
  std::string programFiles, programFiles32, programFiles64, documents;
};

CBuiltInFolders const& GetBuiltInFolders() {
  static CBuiltInFolders const folders = [] {
    CBuiltInFolders result;
    auto take = [](void (*get)(char*&), std::string& target) {
      char* path = nullptr;
      get(path);
      target = Text(path);
      delete[] path;
    };
    take(System::Shell::GetProgramFilesPath, result.programFiles);
    take(System::Shell::GetProgramFiles32Path, result.programFiles32);
    take(System::Shell::GetProgramFiles64Path, result.programFiles64);
    take(System::Shell::GetUserDocumentsFolderPath, result.documents);
    return result;
  }();
  return folders;
}

}  // namespace

// --- the reader of one file or text ------------------------------------------

// Receives the XML reader's callbacks for one document and hands them to the
// parser; owns the reader and the entity-expansion limit.
class CSkinParser::CReader : public xercesc::DefaultHandler {
 public:
  CReader(CSkinParser& parser, bool isText) : parser_(parser), isText_(isText) {
    securityManager_.setEntityExpansionLimit(kMaxEntityExpansions);
  }

  bool Parse(char const* bytes, std::size_t length) {
    std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
    reader->setContentHandler(this);
    reader->setErrorHandler(this);
    reader->setDeclarationHandler(this);
    reader->setLexicalHandler(this);
    // Skins come from outside: nothing beyond the document itself is read.
    reader->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &securityManager_);
    static XMLCh const kNoSystemId[] = {0};
    xercesc::MemBufInputSource source(reinterpret_cast<XMLByte const*>(bytes), length, kNoSystemId, false);
    // The locator belongs to the reader, which is gone (or has dropped its input) once the parse
    // ends, however it ends.
    struct CForgetLocator {
      xercesc::Locator const*& locator;
      ~CForgetLocator() { locator = nullptr; }
    } forget{locator_};
    reader->parse(source);
    return true;
  }

  bool IsText() const { return isText_; }
  int GetLine() const { return locator_ ? static_cast<int>(locator_->getLineNumber()) : 0; }
  int GetColumn() const { return locator_ ? static_cast<int>(locator_->getColumnNumber()) : 0; }
  bool HasLocator() const { return locator_ != nullptr; }
  // The place of the element whose handling threw, taken while the reader still knew it; empty
  // when the exception came from elsewhere.
  std::string const& GetFailurePlace() const { return failurePlace_; }

  void startElement(XMLCh const* const, XMLCh const* const, XMLCh const* const qname,
                    xercesc::Attributes const& attributes) override {
    std::unique_ptr<char[]> tag(TranscodeXMLCh(qname));
    if (!tag) return;
    parser_.currentTag_ = tag.get();
    CXMLNamedAttributes values;
    for (XMLSize_t i = 0; i < attributes.getLength(); ++i) {
      // Entities expand before the parser sees a value: in a document that declares them, no value may
      // pass the limit of what one expands to.
      if (hasEntities_ &&
          xercesc::XMLString::stringLen(attributes.getValue(i)) > CSkinLoadBudget::kMaxValueLength) {
        std::unique_ptr<char[]> name(TranscodeXMLCh(attributes.getQName(i)));
        parser_.element_ = Text(tag.get());
        parser_.Abort((Text(tag.get()) + ": the value of '" + Text(name.get()) + "' expands to more than " +
                       std::to_string(CSkinLoadBudget::kMaxValueLength) +
                       " characters through entities, the limit of one value; loading stopped")
                          .c_str());
      }
      values.SetAttribute(attributes.getQName(i), attributes.getValue(i));
    }
    try {
      parser_.StartElement(tag.get(), values);
    } catch (...) {
      KeepFailurePlace();
      throw;
    }
  }

  void endElement(XMLCh const* const, XMLCh const* const, XMLCh const* const qname) override {
    std::unique_ptr<char[]> tag(TranscodeXMLCh(qname));
    if (!tag) return;
    parser_.currentTag_ = tag.get();
    try {
      parser_.EndElement(tag.get());
    } catch (...) {
      KeepFailurePlace();
      throw;
    }
  }

  void setDocumentLocator(xercesc::Locator const* const locator) override { locator_ = locator; }

  // An entity expanded in element content: its text is read again, and drawn from the budget.
  void startEntity(XMLCh const* const name) override {
    std::unique_ptr<char[]> key(TranscodeXMLCh(name));
    if (!key) return;
    auto const found = entityLengths_.find(key.get());
    if (found != entityLengths_.end())
      parser_.Charge(CSkinLoadBudget::kReadText, found->second, "Too much text read",
                     parser_.element_.c_str());
  }

  // With the expansion limit, this bounds what entities can expand to.
  void internalEntityDecl(XMLCh const* const name, XMLCh const* const value) override {
    hasEntities_ = true;
    XMLSize_t const length = xercesc::XMLString::stringLen(value);
    std::unique_ptr<char[]> key(TranscodeXMLCh(name));
    if (key) entityLengths_[key.get()] = static_cast<long long>(length);
    if (length <= kMaxEntityLength) return;
    std::unique_ptr<char[]> entity(TranscodeXMLCh(name));
    parser_.Abort(("Entity '" + Text(entity.get()) + "' is longer than " + std::to_string(kMaxEntityLength) +
                   " characters; loading stopped")
                      .c_str());
  }

  void error(xercesc::SAXParseException const& exception) override {
    parser_.success_ = false;
    Report(IMessageLog::kError, "line ", exception);
  }
  void fatalError(xercesc::SAXParseException const& exception) override {
    parser_.success_ = false;
    Report(IMessageLog::kError, "Fatal error line ", exception);
  }
  void warning(xercesc::SAXParseException const& exception) override {
    Report(IMessageLog::kWarning, "", exception);
  }

 private:
  // Only the innermost element's place is kept: the exception passes the enclosing elements'
  // handlers of this reader too. Building the text may fail in turn (memory may be short); the
  // message then goes without it.
  void KeepFailurePlace() {
    if (!failurePlace_.empty()) return;
    try {
      failurePlace_ = parser_.BuildPlace();
    } catch (...) {
      failurePlace_.clear();
    }
  }

  void Report(IMessageLog::EMessageType type, char const* prefix,
              xercesc::SAXParseException const& exception) {
    std::unique_ptr<char[]> message(TranscodeXMLCh(exception.getMessage()));
    System::CFilePath file(parser_.currentFile_);
    if (!parser_.rootDir_.IsEmpty()) file.Relativize(parser_.rootDir_);
    std::string const text = prefix + std::to_string(exception.getLineNumber()) + ": " + Text(message.get()) +
                             " (" + file.GetChar() + ")";
    parser_.log_.LogMessage(type, text.c_str(), 0);
  }

  CSkinParser& parser_;
  bool isText_;
  xercesc::Locator const* locator_ = nullptr;
  xercesc::SecurityManager securityManager_;
  std::string failurePlace_;
  bool hasEntities_ = false;
  std::map<std::string, long long> entityLengths_;
};

// Appends the place being read to the Errors and Warnings it forwards.
class CSkinParser::CPlaceLog : public IMessageLog {
 public:
  explicit CPlaceLog(CSkinParser const& parser) : parser_(parser) {}
  void LogMessage(EMessageType type, char const* text, int level) override {
    if (type != kError && type != kWarning) {
      parser_.log_.LogMessage(type, text, level);
      return;
    }
    std::string const placed = Text(text) + parser_.BuildPlace();
    parser_.log_.LogMessage(type, placed.c_str(), level);
  }

 private:
  CSkinParser const& parser_;
};

// --- construction and handlers -------------------------------------------------

void CSkinParser::CRepeatData::Clear() {
  count = 0;
  start = 0;
  indexList.Empty();
  indexName.Empty();
  recording = false;
}

CSkinParser::CSkinParser(IMessageLog& log)
    : log_(log),
      placeLog_(std::make_unique<CPlaceLog>(*this)),
      definitions_(std::make_unique<CDefineParser>(placeLog_.get())),
      templates_(std::make_unique<CTemplateParser>("TEMPLATE", "TEMPLATE_INNER_CONTENT", placeLog_.get())),
      repeatRecorder_(std::make_unique<CTemplateParser>("REPEAT", nullptr, placeLog_.get())),
      scriptEngine_(std::make_unique<AngelScriptEngine::CASEngine>()),
      budget_(std::make_shared<CSkinLoadBudget>()) {
  EnsureXmlLibrary();
  RegisterTags();
}

CSkinParser::~CSkinParser() {
  instanceStack_.clear();
  activeInstances_.clear();
  fileCache_.Clear();
  DeleteHandlers();
  tagRecorder_.reset();
  if (scriptEngineReady_) scriptEngine_->Cleanup();
}

void CSkinParser::SetRootTag(char const* tag) {
  rootTag_ = tag;
}

void CSkinParser::SetLoadBudget(std::shared_ptr<CSkinLoadBudget> budget, bool partPerParse) {
  ownerBudget_ = std::move(budget);
  partPerParse_ = partPerParse;
  if (ownerBudget_ && !partPerParse_) budget_ = ownerBudget_;
}

void CSkinParser::SetVariable(char const* name, char const* value) {
  if (!name) return;
  // Handlers set some variables at every element, mostly to what they were.
  char const* const previous = variables_.GetAttribute(name);
  if (previous != nullptr && value != nullptr && std::strcmp(previous, value) == 0) return;
  variables_.SetAttribute(name, value);
  TouchState();
}

bool CSkinParser::RegisterStartTag(char const* tag, TStartHandler& handler) {
  return startHandlers_.Replace(tag, &handler);
}

void CSkinParser::UnregisterStartTag(char const* tag) {
  startHandlers_.Remove(tag);
}

bool CSkinParser::RegisterEndTag(char const* tag, TEndHandler& handler) {
  return endHandlers_.Replace(tag, &handler);
}

void CSkinParser::UnregisterEndTag(char const* tag) {
  endHandlers_.Remove(tag);
}

void CSkinParser::DeleteHandlers() {
  startHandlers_.DeleteAll();
  endHandlers_.DeleteAll();
}

void CSkinParser::ResetTags() {
  DeleteHandlers();
  RegisterTags();
}

void CSkinParser::RegisterTags() {
  using TStart = Core::TArgReturnCommand<CSkinParser, bool, IConstNamedAttributes const&>;
  using TEnd = Core::TReturnCommand<CSkinParser, bool>;
  struct CDirective {
    char const* tag;
    TStart::Method start;
    TEnd::Method end;
  };
  static CDirective const kDirectives[] = {
      {"INCLUDE", &CSkinParser::StartInclude, &CSkinParser::DummyEnd},
      {"INCLUDE_ONCE", &CSkinParser::StartIncludeOnce, &CSkinParser::DummyEnd},
      {"DEFINE", &CSkinParser::StartDefine, &CSkinParser::EndDefine},
      {"UNDEFINE", &CSkinParser::StartUndefine, &CSkinParser::EndUndefine},
      {"TEMPLATE", &CSkinParser::StartTemplate, &CSkinParser::EndTemplate},
      {"VARIABLE", &CSkinParser::StartVariable, &CSkinParser::DummyEnd},
      {"LOCAL_VARIABLE", &CSkinParser::StartLocalVariable, &CSkinParser::DummyEnd},
      {"REPEAT", &CSkinParser::StartRepeat, &CSkinParser::EndRepeat},
  };
  for (CDirective const& directive : kDirectives) {
    RegisterStartTag(directive.tag, *new TStart(this, directive.start));
    RegisterEndTag(directive.tag, *new TEnd(this, directive.end));
  }
}

bool CSkinParser::DoHandleStartTag(char const* tag, IConstNamedAttributes const& attributes, bool& handled) {
  handled = false;
  if (TStartHandler* handler = startHandlers_.Find(tag)) {
    handled = true;
    return handler->Execute(attributes);
  }
  std::string const text = "Skipping '" + Text(tag) + "': unknown tag";
  log_.LogMessage(IMessageLog::kInfo, text.c_str(), 0);
  return true;
}

bool CSkinParser::DoHandleEndTag(char const* tag, bool& handled) {
  handled = false;
  TEndHandler* handler = endHandlers_.Find(tag);
  if (!handler) return true;
  handled = true;
  return handler->Execute();
}

// --- messages ----------------------------------------------------------------

void CSkinParser::Log(IMessageLog::EMessageType type, std::string const& text) const {
  placeLog_->LogMessage(type, text.c_str(), 0);
}

std::string CSkinParser::BuildPlace() const {
  if (!reader_ || !reader_->HasLocator()) return {};
  std::string const line = std::to_string(GetCurrentLineNumber());
  if (reader_->IsText() || currentFile_.IsEmpty()) return " (line " + line + ")";
  System::CFilePath file(currentFile_);
  if (!rootDir_.IsEmpty()) file.Relativize(rootDir_);
  return " (" + Text(file.GetChar()) + ":" + line + ")";
}

int CSkinParser::GetCurrentLineNumber() const {
  return reader_ ? reader_->GetLine() : 0;
}

int CSkinParser::GetCurrentColumnNumber() const {
  return reader_ ? reader_->GetColumn() : 0;
}

void CSkinParser::Abort(char const* text) {
  Log(IMessageLog::kError, text);
  success_ = false;
  throw CParseAbort{};
}

// --- files -------------------------------------------------------------------

bool CSkinParser::FileExists(char const* path) const {
  if (CharUtils::IsEmpty(path)) return false;
  auto const found = fileCache_.find(path);
  if (found != fileCache_.end()) return found->second;
  struct stat status {};
  bool const exists = ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
  fileCache_.Insert(path, exists);
  return exists;
}

void CSkinParser::AddAllowedFolder(char const* folder) {
  if (!CharUtils::IsEmpty(folder)) allowedFolders_.emplace_back(folder);
  TouchState();
}

void CSkinParser::ClearAllowedFolders() {
  allowedFolders_.clear();
  TouchState();
}

bool CSkinParser::IsBelowAllowedFolder(std::string const& realPath) const {
  if (IsBelow(realPath, parseBaseFolder_)) return true;
  return std::any_of(allowedFolders_.begin(), allowedFolders_.end(),
                     [&](std::string const& folder) { return IsBelow(realPath, RealPath(folder.c_str())); });
}

std::string CSkinParser::ResolvePath(char const* path) {
  return RealPath(path);
}

bool CSkinParser::IsPathBelow(std::string const& path, std::string const& folder) {
  return IsBelow(path, folder);
}

std::vector<std::string> CSkinParser::GetAllowedFolders() const {
  std::vector<std::string> folders;
  if (!parseBaseFolder_.empty()) folders.push_back(parseBaseFolder_);
  folders.insert(folders.end(), allowedFolders_.begin(), allowedFolders_.end());
  return folders;
}

bool CSkinParser::IsAllowedFile(char const* path) const {
  if (!FileExists(path)) return false;
  std::string const realPath = RealPath(path);
  return !realPath.empty() && IsBelowAllowedFolder(realPath);
}

bool CSkinParser::ReadAllowedFile(char const* path, std::string& content) {
  std::string realPath;
  std::shared_ptr<std::string const> read;
  content.clear();
  content.shrink_to_fit();
  if (!CheckReadable(path, realPath, read, true)) return false;
  content = *read;
  return true;
}

// Every file a skin reads (the root, an include, a build-time script) passes
// here: skins are outside input, so the checks bound what one can make the
// parser read, in this order: include depth (a chain of includes cannot
// exhaust the stack), a real path (links resolved, so that the folder test
// sees where the file really is), the skin's folders (includes only: the
// root file is the caller's choice), the files being read (a file including
// itself would never end), and last a regular file read whole through one
// descriptor, so that what was checked is what is read. A file is read once
// a parse (an include repeated a thousand times is one read), but every use
// draws its length from the load budget: the reader reads it again each
// time.
bool CSkinParser::CheckReadable(char const* path, std::string& realPath,
                                std::shared_ptr<std::string const>& content, bool include) {
  std::string const name = Text(path);
  if (readDepth_ > kMaxIncludeDepth) {
    Log(IMessageLog::kError,
        name + ": includes are nested more than " + std::to_string(kMaxIncludeDepth) + " deep");
    return false;
  }
  realPath = RealPath(path);
  if (realPath.empty()) {
    Log(IMessageLog::kError, name + ": file does not exist");
    return false;
  }
  if (include && !IsBelowAllowedFolder(realPath)) {
    Log(IMessageLog::kError, name + ": file lies outside the skin's folders");
    return false;
  }
  if (std::find(readingFiles_.begin(), readingFiles_.end(), realPath) != readingFiles_.end()) {
    Log(IMessageLog::kError, name + ": file includes itself");
    return false;
  }
  if (auto const cached = readFiles_.find(realPath); cached != readFiles_.end()) {
    content = cached->second;
  } else {
    // An include is opened through the skin's folders (the walk, then the checks on the file: no
    // FIFO, no device, no hard link to a file elsewhere) and read from that descriptor. The root
    // file is the caller's choice: it is opened as it is, without blocking.
    std::string why;
    System::CFileDescriptor fd =
        include
            ? OpenAllowedFile(path, why)
            : System::CFileDescriptor(::open(realPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.IsOpen()) {
      Log(IMessageLog::kError, name + (include ? ": file is refused: " + why : ": file cannot be read"));
      return false;
    }
    std::string text;
    if (!ReadWholeFile(name, fd.Get(), text)) return false;
    content = std::make_shared<std::string const>(std::move(text));
    readFiles_.emplace(realPath, content);
  }
  return Charge(CSkinLoadBudget::kReadText, static_cast<long long>(content->size()), "Too much text read",
                element_.c_str());
}

System::CFileDescriptor CSkinParser::OpenAllowedFile(char const* path, std::string& why) const {
  System::CFileConfinement confinement;
  std::string const installed = GetInstalledFolder();
  for (std::string const& folder : GetAllowedFolders())
    confinement.AddFolder(folder, System::CFileConfinement::EAccess::kReadWrite,
                          folder == installed ? System::CFileConfinement::ELinks::kAnyLinks
                                              : System::CFileConfinement::ELinks::kSingleName);
  return confinement.OpenToRead(path, why);
}

std::string CSkinParser::GetInstalledFolder() const {
  return trustedSkin_ ? parseBaseFolder_ : std::string();
}

bool CSkinParser::ReadWholeFile(std::string const& name, int fd, std::string& content) {
  std::string reason;
  if (System::FileUtils::ReadRegularFile(fd, kMaxFileSize, content, reason)) return true;
  bool const special = reason.find("regular file") != std::string::npos;
  bool const tooLarge = reason.rfind("larger than", 0) == 0;
  Log(IMessageLog::kError, name + (special    ? ": not a regular file"
                                   : tooLarge ? ": file is " + reason
                                              : ": file cannot be read: " + reason));
  return false;
}

bool CSkinParser::ReadFile(char const* path) {
  System::CFilePath cleaned(path);
  cleaned.CleanSeparators();
  // A missing file and a special one (folder aside) get messages of their
  // own, before the checks that need a real path.
  if (!FileExists(cleaned)) {
    struct stat status {};
    bool const special =
        ::stat(cleaned, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
    Log(IMessageLog::kError, Text(cleaned) + (special ? ": not a regular file" : ": file does not exist"));
    return false;
  }
  std::string realPath;
  std::shared_ptr<std::string const> content;
  // Below the first level, and in a replayed body, every read is an include
  // and must stay inside the skin's folders.
  if (!CheckReadable(cleaned, realPath, content, readDepth_ > 0 || replaying_)) return false;

  // The current file and the files being read are restored however the read ends.
  struct CRestore {
    CSkinParser& parser;
    Core::CCharString file;
    ~CRestore() {
      parser.readingFiles_.pop_back();
      parser.currentFile_ = file;
      parser.DefineFileVariables();
    }
  } restore{*this, currentFile_};
  readingFiles_.push_back(realPath);
  currentFile_ = cleaned;
  DefineFileVariables();
  return ReadBuffer(content->data(), content->size(), false);
}

bool CSkinParser::ReadString(char const* text) {
  if (!text) return false;
  if (readDepth_ > kMaxIncludeDepth) {
    Log(IMessageLog::kError, "includes are nested more than " + std::to_string(kMaxIncludeDepth) + " deep");
    return false;
  }
  std::size_t const length = std::strlen(text);
  if (!Charge(CSkinLoadBudget::kReadText, static_cast<long long>(length), "Too much text read",
              element_.c_str()))
    return false;
  return ReadBuffer(text, length, true);
}

// One level of reading: a reader of its own (an include runs inside the
// element that named it, so the outer reader must come back afterwards) and
// one level more of depth, both restored however the read ends. An abort
// (a limit of the whole parse was passed) travels up to the outermost read;
// any other failure of the XML reader ends this level only, with a message.
bool CSkinParser::ReadBuffer(char const* bytes, std::size_t length, bool isText) {
  CReader reader(*this, isText);
  struct CRestore {
    CSkinParser& parser;
    CReader* reader;
    ~CRestore() {
      parser.reader_ = reader;
      --parser.readDepth_;
    }
  } restore{*this, reader_};
  reader_ = &reader;
  ++readDepth_;
  try {
    reader.Parse(bytes, length);
  } catch (CParseAbort const&) {
    throw;
  } catch (xercesc::OutOfMemoryException const&) {
    success_ = false;
    Log(IMessageLog::kError, "Out of memory" + reader.GetFailurePlace());
    return false;
  } catch (std::bad_alloc const&) {
    success_ = false;
    Log(IMessageLog::kError, "Out of memory" + reader.GetFailurePlace());
    return false;
  } catch (...) {
    success_ = false;
    Log(IMessageLog::kError, "Internal error" + reader.GetFailurePlace());
    return false;
  }
  return success_;
}

// --- the parse -----------------------------------------------------------------

bool CSkinParser::ParseFile(char const* path) {
  System::CFilePath file(path);
  file.CleanSeparators();
  if (!file.IsAbsolute()) {
    System::CFilePath absolute(rootDir_);
    if (absolute.IsEmpty()) {
      char* cwd = getcwd(nullptr, 0);
      absolute = cwd;
      std::free(cwd);
    }
    absolute.Down(file);
    absolute.CleanSeparators();
    file = absolute;
  }
  // A skin reached through a link (the file, or a folder on its path) is the
  // file the link leads to: its folder, where its own includes lie, is the
  // link's target folder, and its includes are confined to it.
  if (std::string const real = RealPath(file); !real.empty()) file = System::CFilePath(real.c_str());
  std::unique_ptr<char[]> folder(file.BuildPath());
  rootDir_ = folder.get();
  TouchState();
  return RunParse(&CSkinParser::ReadFile, file);
}

bool CSkinParser::ParseString(char const* text) {
  return RunParse(&CSkinParser::ReadString, text);
}

bool CSkinParser::Replay(IParsedTemplate const& body, IConstNamedAttributes const& parameters) {
  if (parseDepth_ > 0) {
    Log(IMessageLog::kError, "a parse is already under way with this parser");
    return false;
  }
  CCLocaleScope const locale;
  ++parseDepth_;
  TakeBudget();
  CSkinLoadBudget::CScope const charged(*budget_);
  success_ = true;
  // The body reads as its skin does: every file it names is an include, below the skin's folders.
  parseBaseFolder_ = RealPath(rootDir_);
  readingFiles_.clear();
  readFiles_.clear();
  fileCache_.Clear();
  replaying_ = true;
  try {
    std::unique_ptr<IParsedTemplateInstance> instance(body.CreateInstance(parameters, *this));
    instance->Resume();
  } catch (CParseAbort const&) {
    success_ = false;
  }
  replaying_ = false;
  readFiles_.clear();
  // Instances a failed replay left suspended go before their templates.
  instanceStack_.clear();
  activeInstances_.clear();
  --parseDepth_;
  return success_;
}

void CSkinParser::TakeBudget() {
  if (!ownerBudget_) {
    budget_ = std::make_shared<CSkinLoadBudget>();
  } else {
    budget_ = partPerParse_ ? CSkinLoadBudget::CreatePart(ownerBudget_) : ownerBudget_;
  }
}

bool CSkinParser::RunParse(bool (CSkinParser::*read)(char const*), char const* what) {
  if (parseDepth_ > 0) {
    Log(IMessageLog::kError, "a parse is already under way with this parser");
    return false;
  }
  CCLocaleScope const locale;
  ++parseDepth_;
  PrepareParse();
  CSkinLoadBudget::CScope const charged(*budget_);
  bool result = false;
  try {
    result = (this->*read)(what);
  } catch (CParseAbort const&) {
    result = false;
  }
  FinishParse();
  --parseDepth_;
  return result;
}

void CSkinParser::PrepareParse() {
  TouchState();
  repeatRecorder_->Reset();
  repeat_.Clear();
  includedOnce_.clear();
  rootSeen_ = false;
  inDefine_ = inUndefine_ = inTemplate_ = false;
  depth_ = 0;
  success_ = true;
  fileCache_.Clear();
  nesting_ = 0;
  refusedLevels_.clear();
  readingFiles_.clear();
  readFiles_.clear();
  localVariables_.clear();
  parseBaseFolder_ = RealPath(rootDir_);
  TakeBudget();
  DefineBuiltInVariables();
}

// Leaves nothing of one parse for the next: definitions, templates,
// variables, the files read and the script engine (whose compiled module
// belongs to the skin) all start again empty.
void CSkinParser::FinishParse() {
  TouchState();
  snapshots_.clear();
  // Suspended instances go before the templates they replay.
  instanceStack_.clear();
  activeInstances_.clear();
  definitions_->Reset();
  templates_->Reset();
  repeatRecorder_->Reset();
  repeat_.Clear();
  // A parse that ended inside a recording element (a fatal error, a missing end tag) leaves its
  // recording open: it goes, so that the next parse does not record into it.
  tagRecorder_.reset();
  recordAttributes_.reset();
  recordDepth_ = 0;
  variables_.Empty();
  includedOnce_.clear();
  localVariables_.clear();
  refusedLevels_.clear();
  readingFiles_.clear();
  readFiles_.clear();
  fileCache_.Clear();
  rootSeen_ = false;
  inDefine_ = inUndefine_ = inTemplate_ = false;
  rootDir_.Empty();
  parseBaseFolder_.clear();
  depth_ = 0;
  nesting_ = 0;
  if (scriptEngineReady_) {
    scriptEngine_->Cleanup();
    scriptEngineReady_ = false;
  }
}

AngelScriptEngine::CASEngine& CSkinParser::GetScriptEngine() {
  if (!scriptEngineReady_) {
    scriptEngine_->SetSystemAccess(trustedSkin_);
    scriptEngine_->SetTimeBudget(scriptBudget_);
    scriptEngine_->SetDefaultLog(placeLog_.get());
    if (scriptEngine_->Initialize(placeLog_.get())) scriptEngine_->NameConfiguration("skin parser");
    scriptEngineReady_ = true;
  }
  return *scriptEngine_;
}

// The root element may name a script that runs while the skin is built (its
// functions serve the "script" attributes of VARIABLE). It is read through
// the same checks as an include, and compiled once into the parse's engine.
void CSkinParser::RunBuildTimeScript(IConstNamedAttributes const& attributes) {
  std::unique_ptr<char[]> path(
      NamedAttributesUtils::BuildFilePathAttribute(attributes, "build_time_script_include", rootDir_));
  if (!FileExists(path.get())) {
    Log(IMessageLog::kError, Text(path.get()) + ": file does not exist");
    success_ = false;
    return;
  }
  std::string realPath;
  std::shared_ptr<std::string const> read;
  if (!CheckReadable(path.get(), realPath, read, true)) {
    success_ = false;
    return;
  }
  std::string const& code = *read;
  // The script builder reads the files that "#include" names on its own,
  // outside the skin's folders: only trusted skins may use it.
  if (!trustedSkin_ && HasIncludeDirective(code)) {
    Log(IMessageLog::kError, Text(path.get()) + ": #include is not allowed in skin scripts");
    success_ = false;
    return;
  }
  AngelScriptEngine::CASEngine& engine = GetScriptEngine();
  // A script that does not build (or whose globals do not initialise) fails the load: its Error says why.
  if (!engine.AddCodeSectionFromString(path.get(), code.c_str(), placeLog_.get()) ||
      !engine.CompileModule(placeLog_.get()))
    success_ = false;
}

// --- dispatch ------------------------------------------------------------------

bool CSkinParser::StartElement(char const* tag, INamedAttributes& attributes) {
  if (parseDepth_ > 0) {
    element_ = Text(tag);
    // A parse sharing the budget (a worker model's, or the skin's around it) ran out: its Error said so.
    if (budget_->IsStopped()) StopParse();
    if (!budget_->CheckDeadline()) {
      LogDeadlineError(element_.c_str());
      StopParse();
    }
    Charge(CSkinLoadBudget::kElements, 1, "Too many elements", element_.c_str());
    long long const text = MeasureAttributes(attributes);
    Charge(CSkinLoadBudget::kText, text, "Too much attribute text", element_.c_str());
    elementText_ = text;
    // An element of many attributes costs its handlers as much as many
    // small elements: a step for each KiB of its attribute text, so that a
    // run of such elements reads the clock as often as their work needs.
    if (text >= 1024 && !budget_->CheckDeadline(static_cast<int>(
                            std::min<long long>(text / 1024, Core::CWorkBudget::kStepsPerClockRead)))) {
      LogDeadlineError(element_.c_str());
      StopParse();
    }
  }
  if (++nesting_ > kMaxNesting && parseDepth_ > 0)
    Abort(("Elements nested more than " + std::to_string(kMaxNesting) + " levels deep at '" + Text(tag) +
           "'; loading stopped")
              .c_str());
  bool const result = DispatchStart(tag, attributes);
  success_ = success_ && result;
  return result;
}

bool CSkinParser::EndElement(char const* tag) {
  int const level = nesting_;
  if (nesting_ > 0) --nesting_;
  if (!refusedLevels_.empty() && refusedLevels_.back() == level) {
    refusedLevels_.pop_back();
    return true;
  }
  bool const result = DispatchEnd(tag);
  success_ = success_ && result;
  return result;
}

long long CSkinParser::MeasureAttributes(IConstNamedAttributes const& attributes) {
  // Most elements have no attribute: they cost no walk.
  if (auto const* named = dynamic_cast<CNamedAttributes const*>(&attributes); named && named->GetCount() == 0)
    return 0;
  long long text = 0;
  NamedAttributesUtils::ForEachAttribute(attributes, [&](char const* name, char const* value) {
    text += kAttributeCost + static_cast<long long>(std::strlen(name != nullptr ? name : "")) +
            static_cast<long long>(std::strlen(value != nullptr ? value : ""));
  });
  return text;
}

void CSkinParser::RefuseElement() {
  refusedLevels_.push_back(nesting_);
}

bool CSkinParser::Charge(CSkinLoadBudget::EResource resource, long long amount, char const* what,
                         char const* element) {
  if (budget_->Take(resource, amount)) return true;
  LogBudgetError(resource, what, element);
  StopParse();
  return false;
}

void CSkinParser::LogBudgetError(CSkinLoadBudget::EResource resource, char const* what, char const* element) {
  Log(IMessageLog::kError, Text(what) + (CharUtils::IsEmpty(element) ? "" : " at '" + Text(element) + "'") +
                               ": the skin, its includes and worker models need more than " +
                               std::to_string(budget_->GetLimit(resource)) + " " +
                               CSkinLoadBudget::GetName(resource) + "; loading stopped");
}

void CSkinParser::LogDeadlineError(char const* element) {
  // One message for the load: a parse sharing the deadline that ran out after it says nothing more.
  if (!budget_->GetDeadline()->TakeReport()) return;
  Log(IMessageLog::kError, "Too much processor time" +
                               (CharUtils::IsEmpty(element) ? "" : " at '" + Text(element) + "'") + ": " +
                               budget_->GetDeadline()->DescribeDeadline() + "; loading stopped");
}

void CSkinParser::StopParse() {
  success_ = false;
  budget_->Stop();
  if (parseDepth_ > 0) throw CParseAbort{};
}

bool CSkinParser::CheckDeadline() {
  if (!budget_->IsPastDeadline()) return true;
  LogDeadlineError(element_.c_str());
  StopParse();
  return false;
}

bool CSkinParser::ChargeFormula(char const* text) {
  return Charge(CSkinLoadBudget::kFormulaText,
                CSkinLoadBudget::kFormulaSetupCost + (text ? static_cast<long long>(std::strlen(text)) : 0),
                "Too much formula text", element_.c_str());
}

bool CSkinParser::ChargeMemory(long long bytes) {
  if (budget_->TakeMemory(bytes)) return true;
  if (!budget_->IsStopped())
    Log(IMessageLog::kError, "Too much memory" + (element_.empty() ? "" : " at '" + element_ + "'") + ": " +
                                 budget_->DescribeMemory() + "; loading stopped");
  StopParse();
  return false;
}

bool CSkinParser::ExpandBounded(char const* element, char const* attribute,
                                IConstNamedAttributes const& variables, Core::CCharString& text,
                                bool charge) {
  std::size_t const length = text.GetChar() != nullptr ? std::strlen(text.GetChar()) : 0;
  std::size_t const valueLimit = CSkinLoadBudget::GetValueLimit(length);
  auto const remaining = static_cast<std::size_t>(budget_->GetRemaining(CSkinLoadBudget::kText));
  std::size_t const limit = std::min(valueLimit, length + remaining);
  switch (NamedAttributesUtils::ReplaceVariables(variables, text, '$', limit)) {
    case NamedAttributesUtils::EReplaceResult::kUnchanged:
      return false;
    case NamedAttributesUtils::EReplaceResult::kReplaced:
      if (charge)
        Charge(CSkinLoadBudget::kText, static_cast<long long>(std::strlen(text.GetChar()) - length),
               "Too much attribute text", element);
      return true;
    case NamedAttributesUtils::EReplaceResult::kTooLong:
      break;
  }
  if (limit == valueLimit) {
    Log(IMessageLog::kError, Text(element) + ": the value of '" + Text(attribute) +
                                 "' expands to more than " + std::to_string(valueLimit) +
                                 " characters, the limit of one value; loading stopped");
  } else {
    LogBudgetError(CSkinLoadBudget::kText, "Too much attribute text", element);
  }
  StopParse();
  return false;
}

void CSkinParser::ExpandVariables(char const* element, INamedAttributes& attributes) {
  if (auto const* named = dynamic_cast<CNamedAttributes const*>(&attributes); named && named->GetCount() == 0)
    return;
  // Collect first: setting a value while the iterators walk the set is not allowed.
  std::vector<std::pair<std::string, Core::CCharString>> changed;
  NamedAttributesUtils::ForEachAttribute(attributes, [&](char const* name, char const* value) {
    if (!value) return;
    Core::CCharString text(value);
    if (ExpandBounded(element, name, variables_, text, true)) changed.emplace_back(name, std::move(text));
  });
  for (auto const& [name, text] : changed) attributes.SetAttribute(name.c_str(), text);
}

void CSkinParser::ExpandParameters(char const* element, char const* attribute,
                                   IConstNamedAttributes const& parameters, Core::CCharString& text) {
  // The replayed value is drawn whole when its element starts.
  ExpandBounded(element, attribute, parameters, text, false);
}

// Where an opening tag goes depends on what the parser is in the middle of,
// checked in this order: a REPEAT body is recorded as it is (variables expand
// per iteration, on replay); a DEFINE body becomes the definition (with the
// variables of now); a TEMPLATE body is recorded; an UNDEFINE body names the
// definitions to drop. Otherwise the element is real: the root is checked,
// a defined name is resolved down to its base type, and the element then
// instantiates a template, is recorded for a widget that asked for its
// content, or goes to its handler.
bool CSkinParser::DispatchStart(char const* tag, INamedAttributes& attributes) {
  if (inDefine_ || inTemplate_ || inUndefine_) TouchState();
  if (repeat_.recording) {
    repeatRecorder_->startElement(tag, attributes);
    return true;
  }
  if (inDefine_) {
    if (startHandlers_.count(tag) != 0) {
      Log(IMessageLog::kError,
          Text(tag) +
              ": you cannot redefine reserved elements. Please choose another name for your definition");
      RefuseElement();
      return false;
    }
    ++depth_;
    ExpandVariables(tag, attributes);
    definitions_->startElement(tag, attributes);
    return true;
  }
  if (inTemplate_) {
    templates_->startElement(tag, attributes);
    return true;
  }
  if (inUndefine_) {
    ++depth_;
    definitions_->RemoveDefinition(tag);
    return true;
  }
  // The first element must be the root tag and no later one may be.
  if (!rootTag_.IsEmpty()) {
    if (!rootSeen_) {
      rootSeen_ = true;
      if (rootTag_ != tag) {
        Log(IMessageLog::kError, "Invalid file: root element must be '" + Text(rootTag_) + "'");
        RefuseElement();
        return false;
      }
      if (attributes.GetAttribute("build_time_script_include")) RunBuildTimeScript(attributes);
    } else if (rootTag_ == tag) {
      Log(IMessageLog::kError, "Invalid file: '" + Text(rootTag_) + "' is reserved for root element");
      RefuseElement();
      return false;
    }
  }

  // A defined name is processed as its base type, through every link of the chain.
  std::string resolved(Text(tag));
  int links = 0;
  while (char const* base = definitions_->FindAndMergeElement(resolved.c_str(), attributes)) {
    if (++links > kMaxDefinitionLinks) {
      Log(IMessageLog::kError, Text(tag) + ": definition chain is circular or longer than " +
                                   std::to_string(kMaxDefinitionLinks) + " links");
      RefuseElement();
      return false;
    }
    resolved = base;
  }
  // What the definitions merged in is handed to the handlers at each use: it is drawn like text written out.
  if (links > 0 && parseDepth_ > 0) {
    long long const merged = MeasureAttributes(attributes);
    if (merged > elementText_) {
      Charge(CSkinLoadBudget::kText, merged - elementText_, "Too much attribute text", tag);
      elementText_ = merged;
    }
  }
  if (links > 0 && !rootTag_.IsEmpty() && rootTag_ == resolved.c_str()) {
    Log(IMessageLog::kError, "Invalid file: '" + Text(rootTag_) + "' is reserved for root element");
    RefuseElement();
    return false;
  }
  char const* const name = resolved.c_str();

  // Variables expand after the definitions merged their attributes in, so
  // that a definition's attributes may use variables too.
  ExpandVariables(name, attributes);
  if (IParsedTemplate* found = templates_->GetTemplates().FindTemplate(name))
    return InstantiateTemplate(name, *found, attributes);
  if (tagRecorder_ && recordDepth_ >= 0) {
    ++recordDepth_;
    tagRecorder_->startElement(name, attributes);
    return true;
  }
  ++depth_;
  bool handled = false;
  return DoHandleStartTag(name, attributes, handled);
}

bool CSkinParser::InstantiateTemplate(char const* tag, IParsedTemplate& parsedTemplate,
                                      IConstNamedAttributes const& attributes) {
  if (parsedTemplate.GetRecursionDepth() >= kMaxTemplateRecursion) {
    // The instantiation fails, and with it the load: an Error says which template and where.
    Log(IMessageLog::kError, "Recursion detected: '" + Text(tag) +
                                 "' has been recursively instantiated more than " +
                                 std::to_string(kMaxTemplateRecursion) + " times; the template is refused");
    instanceStack_.emplace_back();
    return false;
  }
  ++depth_;
  std::unique_ptr<IParsedTemplateInstance> instance(parsedTemplate.CreateInstance(attributes, *this));
  activeInstances_.push_back(nullptr);
  activeInstances_.push_back(instance.get());
  if (instance->Resume()) {
    activeInstances_.resize(activeInstances_.size() - 2);
    instance.reset();
  }
  DecreaseDepth();
  instanceStack_.push_back(std::move(instance));
  return true;
}

// The closing twin of DispatchStart: a recorded body (REPEAT, TEMPLATE) gets
// its end tags until the directive's own end; a template's end resumes its
// suspended instance (which replays the rest of the template) and forgets it;
// everything else goes to the handler of the resolved name.
bool CSkinParser::DispatchEnd(char const* tag) {
  if (inDefine_ || inTemplate_ || inUndefine_) TouchState();
  if (repeat_.recording) {
    if (!repeatRecorder_->IsDefinitionEnd(tag)) {
      repeatRecorder_->endElement(tag);
      return true;
    }
  } else if (inTemplate_) {
    if (!templates_->IsDefinitionEnd(tag)) {
      templates_->endElement(tag);
      return true;
    }
  }
  // Inside DEFINE and UNDEFINE nothing was instantiated or recorded: only the
  // directive's own end runs its handler.
  if ((inDefine_ && std::strcmp(tag, "DEFINE") != 0) || (inUndefine_ && std::strcmp(tag, "UNDEFINE") != 0)) {
    DecreaseDepth();
    return true;
  }
  // The chain was checked for circles when the element opened: here it is
  // only followed, within the same bound.
  std::string resolved(Text(tag));
  if (!inDefine_ && !inUndefine_) {
    for (int links = 0; links < kMaxDefinitionLinks; ++links) {
      char const* base = definitions_->FindElement(resolved.c_str());
      if (!base) break;
      resolved = base;
    }
  }
  char const* const name = resolved.c_str();
  if (templates_->GetTemplates().FindTemplate(name)) {
    if (instanceStack_.empty()) return true;
    std::unique_ptr<IParsedTemplateInstance> instance = std::move(instanceStack_.back());
    instanceStack_.pop_back();
    if (!instance) return true;
    instance->Resume();
    // The instance leaves the active list with the null that marks where its
    // instantiation began (see InstantiateTemplate).
    auto const position = std::find(activeInstances_.rbegin(), activeInstances_.rend(), instance.get());
    if (position != activeInstances_.rend()) {
      auto const index = static_cast<std::size_t>(activeInstances_.rend() - position) - 1;
      std::size_t const first = index > 0 && activeInstances_[index - 1] == nullptr ? index - 1 : index;
      activeInstances_.erase(activeInstances_.begin() + static_cast<std::ptrdiff_t>(first),
                             activeInstances_.begin() + static_cast<std::ptrdiff_t>(index + 1));
    }
    return true;
  }
  if (tagRecorder_ && recordDepth_ > 0) {
    --recordDepth_;
    tagRecorder_->endElement(name);
    return true;
  }
  bool handled = false;
  bool const result = DoHandleEndTag(name, handled);
  DecreaseDepth();
  return result;
}

void CSkinParser::DecreaseDepth() {
  --depth_;
  PopLocalVariables();
}

void CSkinParser::PopLocalVariables() {
  while (!localVariables_.empty() && localVariables_.back().first > depth_) {
    TouchState();
    variables_.RemoveAttribute(localVariables_.back().second.c_str());
    localVariables_.pop_back();
  }
}

// --- variables -------------------------------------------------------------------

bool CSkinParser::IsVariableDefined(char const* name) const {
  return variables_.GetAttribute(name) != nullptr;
}

void CSkinParser::DefineBuiltInVariables() {
  CBuiltInFolders const& folders = GetBuiltInFolders();
  variables_.SetAttribute("_SYSTEM_TYPE_", "Mac");
  variables_.SetAttribute("_PROGRAM_FILES_PATH_", folders.programFiles.c_str());
  variables_.SetAttribute("_PROGRAM_FILES_PATH_X86_", folders.programFiles32.c_str());
  variables_.SetAttribute("_PROGRAM_FILES_PATH_X64_", folders.programFiles64.c_str());
  variables_.SetAttribute("_USER_DOCUMENTS_PATH_", folders.documents.c_str());
  variables_.SetAttribute("_PROCESSOR_ARCHITECTURE_", sizeof(void*) == 8 ? "x64" : "x86");
  if (!currentFile_.IsEmpty()) DefineFileVariables();
}

void CSkinParser::DefineFileVariables() {
  TouchState();
  System::CFilePath file(currentFile_);
  file.ConvertToUnixStyle();
  std::unique_ptr<char[]> folder(file.BuildPath());
  variables_.SetAttribute("_FILE_", file);
  variables_.SetAttribute("_DIR_", folder.get());
}

bool CSkinParser::ReplaceVariables(char const* text, char*& result) {
  result = nullptr;
  Core::CCharString expanded(text);
  std::size_t const length = text != nullptr ? std::strlen(text) : 0;
  std::size_t first = activeInstances_.size();
  while (first > 0 && activeInstances_[first - 1] != nullptr) --first;
  for (std::size_t i = first; i < activeInstances_.size(); ++i) {
    char* replaced = nullptr;
    if (!activeInstances_[i]->ReplaceVariables(expanded, CSkinLoadBudget::GetValueLimit(length), replaced)) {
      Log(IMessageLog::kError, "the text expands to more than " +
                                   std::to_string(CSkinLoadBudget::GetValueLimit(length)) +
                                   " characters, the limit of one value; loading stopped");
      StopParse();
      return false;
    }
    expanded.Attach(replaced);
  }
  // The growth through the template parameters is drawn with that through the variables.
  std::size_t const replayed = std::strlen(expanded.GetChar() != nullptr ? expanded.GetChar() : "");
  if (replayed > length && !Charge(CSkinLoadBudget::kText, static_cast<long long>(replayed - length),
                                   "Too much attribute text", element_.c_str()))
    return false;
  ExpandBounded(element_.c_str(), "", variables_, expanded, true);
  if (!success_) return false;
  result = expanded.Copy();
  return true;
}

// --- attribute readers -------------------------------------------------------------

bool CSkinParser::ReadIntegerFormulaAttribute(IConstNamedAttributes const& attributes, char const* name,
                                              int& value) {
  char const* text = attributes.GetAttribute(name);
  if (!text) text = "";
  value = 0;
  int const consumed = CharUtils::ToInt(text, value, 10);
  if (text[consumed] == '\0') return true;
  if (!ChargeFormula(text)) return false;
  std::unique_ptr<Math::IConstant> constant(CFormulaBuilder::BuildConstant(text));
  if (constant) {
    value = SaturateToInt(constant->f());
    return true;
  }
  if (!CheckDeadline()) return false;
  std::string const message = "Line " + std::to_string(GetCurrentLineNumber()) + ":" + InvalidFormula(text);
  log_.LogMessage(IMessageLog::kError, message.c_str(), 0);
  return false;
}

bool CSkinParser::ReadDoubleFormulaAttribute(IConstNamedAttributes const& attributes, char const* name,
                                             double& value) {
  char const* text = attributes.GetAttribute(name);
  if (CharUtils::IsEmpty(text)) return true;
  double number = 0;
  if (text[CharUtils::ToDouble(text, number)] == '\0') {
    value = number;
    return true;
  }
  if (!ChargeFormula(text)) return false;
  std::unique_ptr<Math::IConstant> constant(CFormulaBuilder::BuildConstant(text));
  if (constant) {
    value = constant->f();
    return true;
  }
  if (!CheckDeadline()) return false;
  std::string const message = "Line " + std::to_string(GetCurrentLineNumber()) + ":" + InvalidFormula(text);
  log_.LogMessage(IMessageLog::kError, message.c_str(), 0);
  return false;
}

char* CSkinParser::GetFilePathAttribute(IConstNamedAttributes const& attributes, char const* name,
                                        char const* nameSuffix, char const* fileSuffix) {
  std::string const full = Text(name) + Text(nameSuffix);
  if (attributes.GetAttribute(full.c_str()))
    return NamedAttributesUtils::BuildFilePathAttribute(attributes, full.c_str(), rootDir_);
  if (fileSuffix && attributes.GetAttribute(name)) {
    std::unique_ptr<char[]> path(NamedAttributesUtils::BuildFilePathAttribute(attributes, name, rootDir_));
    System::CFilePath withSuffix(path.get());
    withSuffix.AddSuffix(fileSuffix);
    return withSuffix.Copy();
  }
  return nullptr;
}

namespace {

std::string JoinParts(std::vector<char const*> const& parts, std::size_t from, std::size_t to) {
  std::string joined;
  for (std::size_t i = from; i < to && i < parts.size(); ++i)
    if (parts[i]) joined += parts[i];
  return joined;
}

std::vector<char const*> ToVector(CSkinParser::TNameParts const& parts) {
  std::vector<char const*> result;
  for (int i = 0; i < parts.GetCount(); ++i) result.push_back(parts[i]);
  return result;
}

}  // namespace

// The first existing file among: the attribute named by parts [0, k) with the
// parts [k, n) inserted before its extension, for k from n down to 1.
static char* FindTestedPath(CSkinParser const& parser, IConstNamedAttributes const& attributes,
                            std::vector<char const*> const& parts) {
  for (std::size_t k = parts.size(); k >= 1; --k) {
    std::string const name = JoinParts(parts, 0, k);
    if (!attributes.GetAttribute(name.c_str())) continue;
    std::unique_ptr<char[]> path(
        NamedAttributesUtils::BuildFilePathAttribute(attributes, name.c_str(), parser.GetRootDir()));
    System::CFilePath candidate(path.get());
    std::string const suffix = JoinParts(parts, k, parts.size());
    if (!suffix.empty()) candidate.AddSuffix(suffix.c_str());
    if (parser.FileExists(candidate)) return candidate.Copy();
  }
  return nullptr;
}

char* CSkinParser::GetFilePathAttributeVector(IConstNamedAttributes const& attributes,
                                              TNameParts const& parts) {
  std::vector<char const*> const all = ToVector(parts);
  std::string const name = JoinParts(all, 0, all.size());
  if (attributes.GetAttribute(name.c_str()))
    return NamedAttributesUtils::BuildFilePathAttribute(attributes, name.c_str(), rootDir_);
  for (std::size_t m = all.size(); m >= 1; --m) {
    std::vector<char const*> const first(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(m));
    if (char* found = FindTestedPath(*this, attributes, first)) return found;
  }
  return nullptr;
}

char* CSkinParser::GetFilePathAttributeMulti(IConstNamedAttributes const& attributes, TNameParts const& parts,
                                             TNameParts const& suffixes) {
  std::vector<char const*> const names = ToVector(parts);
  std::vector<char const*> const suffixParts = ToVector(suffixes);
  std::string const name = JoinParts(names, 0, names.size()) + JoinParts(suffixParts, 0, suffixParts.size());
  if (attributes.GetAttribute(name.c_str()))
    return NamedAttributesUtils::BuildFilePathAttribute(attributes, name.c_str(), rootDir_);
  if (names.empty() || suffixParts.empty()) return nullptr;
  for (std::size_t k = names.size(); k >= 1; --k) {
    for (std::size_t j = 0; j < suffixParts.size(); ++j) {
      std::vector<char const*> candidate(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(k));
      candidate.insert(candidate.end(), suffixParts.begin() + static_cast<std::ptrdiff_t>(j),
                       suffixParts.end());
      if (char* found = FindTestedPath(*this, attributes, candidate)) return found;
    }
  }
  return nullptr;
}

// --- directives ----------------------------------------------------------------------

bool CSkinParser::DummyEnd() {
  return true;
}

bool CSkinParser::StartInclude(IConstNamedAttributes const& attributes) {
  if (char const* content = attributes.GetAttribute("content")) return ReadString(content);
  std::unique_ptr<char[]> path(NamedAttributesUtils::BuildFilePathAttribute(attributes, "file", rootDir_));
  if (NamedAttributesUtils::GetAttributeEquals(attributes, "ignore_missing", "true") &&
      !FileExists(path.get()))
    return true;
  return ReadFile(path.get());
}

bool CSkinParser::StartIncludeOnce(IConstNamedAttributes const& attributes) {
  std::unique_ptr<char[]> path(NamedAttributesUtils::BuildFilePathAttribute(attributes, "file", rootDir_));
  std::string const key = Text(path.get());
  if (!includedOnce_.insert(key).second) return true;
  if (NamedAttributesUtils::GetAttributeEquals(attributes, "ignore_missing", "true") &&
      !FileExists(path.get()))
    return true;
  return ReadFile(path.get());
}

bool CSkinParser::StartDefine(IConstNamedAttributes const&) {
  TouchState();
  inDefine_ = true;
  return true;
}

bool CSkinParser::EndDefine() {
  inDefine_ = false;
  return true;
}

bool CSkinParser::StartUndefine(IConstNamedAttributes const&) {
  TouchState();
  inUndefine_ = true;
  return true;
}

bool CSkinParser::EndUndefine() {
  inUndefine_ = false;
  return true;
}

bool CSkinParser::StartTemplate(IConstNamedAttributes const& attributes) {
  TouchState();
  inTemplate_ = true;
  return templates_->StartTemplate(attributes);
}

bool CSkinParser::EndTemplate() {
  TouchState();
  bool const result = templates_->EndTemplate();
  inTemplate_ = false;
  return result;
}

// A variable's value comes from the first of "script" (run by the build-time
// engine), "formula" (a constant expression, stored as its number) and
// "value". Redefining a variable is allowed but warned about,
// unless "override" says it is meant.
bool CSkinParser::StartVariable(IConstNamedAttributes const& attributes) {
  TouchState();
  char const* id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    Log(IMessageLog::kError, "mandatory id for VARIABLE attribute empty or missing");
    return false;
  }
  if (IsVariableDefined(id) && !NamedAttributesUtils::IsAttributeTrue(attributes, "override"))
    Log(IMessageLog::kWarning,
        Text(id) + " variable already in use. New definition will overwrite previous one.");
  if (char const* script = attributes.GetAttribute("script")) {
    char* result = nullptr;
    bool ran = GetScriptEngine().ExecuteScriptWithResult(script, result, placeLog_.get());
    // A script's result is a value like any other: no longer than a value may grow.
    if (ran && std::strlen(result) > CSkinLoadBudget::kMaxValueLength) {
      Log(IMessageLog::kError, Text(id) + ": the script's result of " + std::to_string(std::strlen(result)) +
                                   " bytes is longer than a value may be (" +
                                   std::to_string(CSkinLoadBudget::kMaxValueLength) + " bytes)");
      ran = false;
    }
    if (ran) variables_.SetAttribute(id, result);
    delete[] result;
    return ran;
  }
  if (char const* formula = attributes.GetAttribute("formula")) {
    if (!ChargeFormula(formula)) return false;
    std::unique_ptr<Math::IConstant> constant(CFormulaBuilder::BuildConstant(formula));
    if (!constant) {
      if (!CheckDeadline()) return false;
      Log(IMessageLog::kError, Text(id) + ":" + InvalidFormula(formula));
      return false;
    }
    variables_.SetAttribute(id, FormatNumber(constant->f()).c_str());
    return true;
  }
  variables_.SetAttribute(id, attributes.GetAttribute("value"));
  return true;
}

bool CSkinParser::StartLocalVariable(IConstNamedAttributes const& attributes) {
  char const* id = attributes.GetAttribute("id");
  bool const wasDefined = !CharUtils::IsEmpty(id) && IsVariableDefined(id);
  bool const result = StartVariable(attributes);
  if (!CharUtils::IsEmpty(id) && !wasDefined) localVariables_.emplace_back(depth_ - 1, id);
  return result;
}

// REPEAT records its body as a template and replays it at its end (EndRepeat)
// once per index: "count" indexes from "start", or the items of
// "index_list". A count over the limit repeats nothing, so that a skin
// cannot expand without bound.
bool CSkinParser::StartRepeat(IConstNamedAttributes const& attributes) {
  bool result = true;
  int count = 0;
  int start = 0;
  if (!ReadIntegerFormulaAttribute(attributes, "count", count)) {
    count = 0;
    result = false;
  }
  if (!ReadIntegerFormulaAttribute(attributes, "start", start)) {
    start = 0;
    result = false;
  }
  char const* list = attributes.GetAttribute("index_list");
  if (list && attributes.GetAttribute("count"))
    Log(IMessageLog::kWarning, "REPEAT: index_list attribute overrides count attribute");
  if (CharUtils::IsEmpty(list) && count > kMaxRepeatCount) {
    Log(IMessageLog::kError, "REPEAT: count " + std::to_string(count) + " is over the limit of " +
                                 std::to_string(kMaxRepeatCount) + "; nothing is repeated");
    count = 0;
    result = false;
  }
  repeat_.count = count;
  repeat_.start = start;
  repeat_.indexList = list;
  char const* indexName = attributes.GetAttribute("index_name");
  repeat_.indexName = indexName ? indexName : "index";
  repeat_.recording = true;
  CNamedAttributes id;
  id.SetAttribute("id", "RepeatTemplate");
  repeatRecorder_->StartTemplate(id);
  return result;
}

// Takes the recorded body and the repeat's settings first and clears them, so
// that a REPEAT inside the body records afresh while this one replays.
bool CSkinParser::EndRepeat() {
  repeatRecorder_->EndTemplate();
  repeat_.recording = false;
  std::unique_ptr<IParsedTemplate> body(
      repeatRecorder_->GetTemplates().FindAndDetachTemplate("RepeatTemplate"));
  int const count = repeat_.count;
  long long const start = repeat_.start;
  Core::CCharString const list = repeat_.indexList;
  Core::CCharString const indexName = repeat_.indexName;
  repeat_.Clear();
  repeatRecorder_->Reset();
  if (!body) return true;

  // Each iteration is one instance of the body with the index as its
  // parameter, one level deeper so that its local variables end with it.
  auto iterate = [&](char const* index) {
    // An iteration is a step of the load even when its body holds no
    // element (text only), so that nested REPEATs of such a body stop at
    // the deadline.
    if (parseDepth_ > 0 && !budget_->CheckDeadline()) {
      LogDeadlineError("REPEAT");
      StopParse();
    }
    ++depth_;
    CNamedAttributes parameters;
    parameters.SetAttribute(indexName, index);
    std::unique_ptr<IParsedTemplateInstance> instance(body->CreateInstance(parameters, *this));
    activeInstances_.push_back(instance.get());
    instance->Resume();
    auto const position = std::find(activeInstances_.rbegin(), activeInstances_.rend(), instance.get());
    if (position != activeInstances_.rend()) activeInstances_.erase(std::next(position).base());
    instance.reset();
    DecreaseDepth();
  };
  if (list.IsEmpty()) {
    for (int i = 0; i < count; ++i) iterate(std::to_string(start + i).c_str());
  } else {
    CoreUtilities::CCharStringTokenizer items(list, ';');
    for (items.First(); !items.IsNull(); items.Next()) iterate(items.Item());
  }
  return true;
}

// --- tag recording and public state ----------------------------------------------

void CSkinParser::StartRecordTags(std::unique_ptr<CNamedAttributes> attributes) {
  if (tagRecorder_) return;
  tagRecorder_ = std::make_unique<CTemplateParser>(nullptr, nullptr, nullptr);
  CNamedAttributes id;
  id.SetAttribute("id", "RecordedContent");
  tagRecorder_->StartTemplate(id);
  recordAttributes_ = std::move(attributes);
  recordDepth_ = 0;
}

IParsedTemplate* CSkinParser::StopRecordTags(std::unique_ptr<CNamedAttributes>* where) {
  if (where) where->reset();
  if (!tagRecorder_) return nullptr;
  tagRecorder_->EndTemplate();
  IParsedTemplate* recorded = tagRecorder_->GetTemplates().FindAndDetachTemplate("RecordedContent");
  tagRecorder_.reset();
  if (where) *where = std::move(recordAttributes_);
  recordAttributes_.reset();
  recordDepth_ = 0;
  return recorded;
}

std::shared_ptr<Serialization::CMemDataObject const> CSkinParser::GetStateSnapshot(int parts) {
  if (snapshotVersion_ != stateVersion_) {
    snapshots_.clear();
    snapshotVersion_ = stateVersion_;
  }
  std::shared_ptr<Serialization::CMemDataObject const>& snapshot = snapshots_[parts];
  if (!snapshot) {
    auto written = std::make_shared<Serialization::CMemDataObject>();
    CPublicState(*this, parts).SerializeTo(*written);
    snapshot = std::move(written);
  }
  return snapshot;
}

CSkinParser::CPublicState* CSkinParser::BuildPublicState(int parts) {
  return new CPublicState(*this, parts);
}

CSkinParser::CPublicState* CSkinParser::BuildPublicState(int parts) const {
  return new CPublicState(const_cast<CSkinParser&>(*this), parts);
}

// Copying a state costs in proportion to what it holds (variables of 64 KiB
// each, templates of many elements): a deadline step for each KiB copied, so
// that a skin which copies a large state many times meets the deadline of
// the work that copies it.
void CSkinParser::CPublicState::ChargeCopy(Serialization::IReadDataStream const* stream) const {
  auto const* data = dynamic_cast<Serialization::CMemDataObject const*>(stream);
  if (data == nullptr) return;
  for (long long steps = static_cast<long long>(data->ComputeContentSizeInBytes()) / 1024; steps > 0;
       steps -= Core::CWorkBudget::kStepsPerClockRead)
    if (!parser_.budget_->CheckDeadline(
            static_cast<int>(std::min<long long>(steps, Core::CWorkBudget::kStepsPerClockRead))))
      return;
}

bool CSkinParser::CPublicState::SerializeTo(Serialization::IWriteDataStream& stream) const {
  struct CCharge {
    CPublicState const& state;
    Serialization::IWriteDataStream& stream;
    ~CCharge() { state.ChargeCopy(dynamic_cast<Serialization::IReadDataStream const*>(&stream)); }
  } const charge{*this, stream};
  bool result = true;
  if (parts_ & 1) {
    result = stream.WriteAttribute("rootFilePath", parser_.rootDir_.GetChar()) && result;
    result = stream.WriteAttribute("currentFile", parser_.currentFile_.GetChar()) && result;
    // Where the skin may read, so that a body replayed later reads only there.
    std::string folders;
    for (std::string const& folder : parser_.GetAllowedFolders()) folders += folder + '\n';
    result = stream.WriteAttribute("allowedFolders", folders.c_str()) && result;
    result = stream.WriteAttribute("trustedSkin", parser_.trustedSkin_) && result;
    result = stream.WriteAttribute("userDataFolder", parser_.userDataFolder_.c_str()) && result;
  }
  if (parts_ & 8) result = stream.WriteAttribute("defines", *parser_.definitions_) && result;
  if (parts_ & 4) result = stream.WriteAttribute("templates", parser_.templates_->GetTemplates()) && result;
  if (parts_ & 2)
    result =
        stream.WriteAttribute("variables", Serialization::CNamedAttributesSerializer(parser_.variables_)) &&
        result;
  return result;
}

// Reads the parts the state was built for (1: files, 8: definitions, 4:
// templates, 2: variables). A part missing from a whole state is a failure;
// from an incremental one it only means the part did not change. Variables
// are merged into the current ones, not replaced.
bool CSkinParser::CPublicState::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  parser_.TouchState();
  // Only the selected parts are read: the paths alone cost nothing however
  // large the variables beside them.
  if ((parts_ & ~1) != 0) ChargeCopy(&stream);
  bool result = true;
  if (parts_ & 1) {
    char* text = nullptr;
    if (stream.ReadAttribute("rootFilePath", text)) {
      parser_.rootDir_.Attach(text);
    } else {
      result = false;
    }
    text = nullptr;
    if (stream.ReadAttribute("currentFile", text)) {
      parser_.currentFile_.Attach(text);
    } else {
      result = false;
    }
    text = nullptr;
    if (stream.ReadAttribute("allowedFolders", text)) {
      std::string const folders = Text(text);
      delete[] text;
      for (std::size_t start = 0; start < folders.size();) {
        std::size_t end = folders.find('\n', start);
        if (end == std::string::npos) end = folders.size();
        std::string const folder = folders.substr(start, end - start);
        if (std::find(parser_.allowedFolders_.begin(), parser_.allowedFolders_.end(), folder) ==
            parser_.allowedFolders_.end())
          parser_.AddAllowedFolder(folder.c_str());
        start = end + 1;
      }
    }
    bool trusted = false;
    if (stream.ReadAttribute("trustedSkin", trusted)) parser_.trustedSkin_ = trusted;
    text = nullptr;
    if (stream.ReadAttribute("userDataFolder", text)) {
      parser_.userDataFolder_ = Text(text);
      delete[] text;
    }
  }
  if (parts_ & 8) result = stream.ReadAttribute("defines", *parser_.definitions_) && result;
  if (parts_ & 4) result = stream.ReadAttribute("templates", parser_.templates_->GetTemplates()) && result;
  if (parts_ & 2) {
    CNamedAttributes read;
    Serialization::CNamedAttributesDeSerializer reader(read);
    if (stream.ReadAttribute("variables", reader)) {
      NamedAttributesUtils::ForEachAttribute(
          read, [&](char const* name, char const* value) { parser_.variables_.SetAttribute(name, value); });
    } else {
      result = false;
    }
  }
  return result || stream.IsIncremental();
}

}  // namespace Omber::AppEngine

/*
 * Runs a principal component analysis over parameter values read from XML files, and uses it to
 * steer many parameters with a single x/y point. The analyze action turns a file into one row of
 * mapper positions, analyses the rows and stores the outcome in a custom property. The synthesize
 * action reads that property to turn a point into parameter values, and the project action goes
 * from parameter values back to a point. Parameters are matched to matrix columns by index alone,
 * so the actions sharing a property need their param_ids in the same order; only the count is
 * checked. Execute does nothing until Connect has found the objects it needs.
 */
#include <Omber/AppEngine/SkinModelFactory/ModelActions/PCAActions.h>

#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/CoreUtilities/StdCharStringUtils.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/System/DirectoryWalker.h>
#include <Omber/System/FileConfinement.h>
#include <Omber/System/FilePath.h>

#include <sys/stat.h>

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <locale>
#include <memory>
#include <sstream>
#include <system_error>

OMBER_DEFINE_TYPE_INFO(Omber::AppEngine::ModelActions::CPCADataPropertyValue, "CPCADataPropertyValue",
                       "{8A0BC79F-ADAB-4435-9537-FBEF9CBB138C}");
OMBER_REGISTER_FACTORY(Omber::AppEngine::ModelActions::CPCADataPropertyValue,
                       Omber::DataModel::Objects::IDynamicPropertyValue);

namespace Omber::AppEngine::ModelActions {

namespace {

// The largest preset file read.
constexpr std::uintmax_t kMaxFileSize = std::uintmax_t{64} << 20;
// A distance between positions, not values. A computed position this close to 0, 1 or the default
// is taken for it, so that rounding does not keep a parameter just short of its limit.
constexpr double kSnap = 1e-10;

// A missing attribute becomes an empty string, which the actions read as "not asked for".
std::string Text(char const* text) {
  return text != nullptr ? text : "";
}

// Applied to file paths and to wildcards alike, so that both use the same separators when they are
// matched.
std::string Cleaned(std::string const& path) {
  System::CFilePath cleaned(path.c_str());
  cleaned.CleanSeparators();
  return cleaned.GetChar();
}

// The ";" items of a list, empty items included (an empty list has none).
std::vector<std::string> SplitAll(std::string const& list) {
  // "a;;b" gives "a", "" and "b", and "a;" gives "a" and "". The empty items have to stay, because
  // the lists of paths and of parameters are paired by index.
  std::vector<std::string> items;
  if (list.empty()) return items;
  std::size_t start = 0;
  while (true) {
    std::size_t const end = list.find(';', start);
    items.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return items;
}

template <class I>
I* Find(IAppModelConnect const& model, std::string const& id, Core::IMessageLog* log, char const* kind) {
  return AppEngineUtils::FindObject<I>(model, id.c_str(), log, kind);
}

// Makes the write a complete gesture, so that listeners to the begin and end of a capture see it
// as they would a user's edit.
template <class Capture, class Value>
void SetCaptured(Capture& object, Value const& value) {
  object.BeginCapture();
  object.SetValue(value);
  object.EndCapture();
}

// Null when the item is null, has no such object or has one of another type; callers then skip
// that object.
template <class I>
I* ItemObject(DataModel::ICollectionItem* item, char const* id) {
  Runtime::IDynamicObject* const object = item != nullptr ? item->FindObject(id) : nullptr;
  return object != nullptr ? static_cast<I*>(object->CastTo(Runtime::TTypeInfo<I>::id)) : nullptr;
}

// The analysis works on positions so that parameters with very different ranges can be compared.
// What goes in through this function must come back through PositionToValue.
double ValueToPosition(DataModel::IConstCaptureParam const& param, double value) {
  return param.GetInfo().GetPositionMapper().ValueToPosition(value);
}

double PositionToValue(DataModel::IConstCaptureParam const& param, double position) {
  return param.GetInfo().GetPositionMapper().PositionToValue(position);
}

// A property may hold a value of another type; the result is then null, as it is without a
// property. The pointer leads into the property's own value.
CPCADataPropertyValue const* AnalysisOf(DataModel::IConstCaptureCustomProperty const* property) {
  if (property == nullptr) return nullptr;
  DataModel::Objects::IDynamicPropertyValue const& value = property->GetValue();
  return static_cast<CPCADataPropertyValue const*>(
      value.CastTo(Runtime::TTypeInfo<CPCADataPropertyValue>::id));
}

}  // namespace

// --- the property value --------------------------------------------------------

CPCADataPropertyValue::CPCADataPropertyValue() : analyzer_(0), synthesizer_(analyzer_) {}

// The synthesizer is built on this copy's own analyzer and initialized afresh; copied from the
// other object, it could still refer to that object's analyzer. The analyzer must therefore be
// constructed first.
CPCADataPropertyValue::CPCADataPropertyValue(CPCADataPropertyValue const& other)
    : Runtime::IDynamicObject(),
      Serialization::ISerialize(),
      Serialization::IDeSerialize(),
      Serialization::ISerializable(),
      Serialization::ITypeSerializable(),
      DataModel::Objects::IDynamicPropertyValue(),
      analyzer_(other.analyzer_),
      synthesizer_(analyzer_) {
  synthesizer_.Initialize();
}

// Answers to the exact type only: another id, that of an interface included, gives null.
void* CPCADataPropertyValue::CastTo(char const* id) {
  return CoreUtilities::CharUtils::Equals(id, GetType()) ? this : nullptr;
}

void const* CPCADataPropertyValue::CastTo(char const* id) const {
  return CoreUtilities::CharUtils::Equals(id, GetType()) ? this : nullptr;
}

char const* CPCADataPropertyValue::GetType() const {
  return Runtime::TTypeInfo<CPCADataPropertyValue>::id;
}

// Compares the input matrices only, as the analysis follows from them. Testing "less than" both
// ways, instead of for equality, makes a NaN match, so a value that contains one still equals
// itself.
bool CPCADataPropertyValue::Equals(IDynamicPropertyValue const& other) const {
  auto const* const value =
      static_cast<CPCADataPropertyValue const*>(other.CastTo(Runtime::TTypeInfo<CPCADataPropertyValue>::id));
  if (value == nullptr) return false;
  Eigen::MatrixXd const& a = analyzer_.GetValues();
  Eigen::MatrixXd const& b = value->analyzer_.GetValues();
  if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
  for (Eigen::Index i = 0; i < a.size(); ++i)
    if (a.data()[i] < b.data()[i] || b.data()[i] < a.data()[i]) return false;
  return true;
}

// Stores the input matrix and not the analysis, which is computed again on reading. The doubles go
// out as they lie in memory, column by column: 3 files with 2 parameters give 48 bytes, the first
// parameter's three values first. A failed write does not stop the later ones, but the result is
// false.
bool CPCADataPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const {
  Eigen::MatrixXd const& values = analyzer_.GetValues();
  long long const columns = values.cols();
  long long const rows = values.rows();
  bool result = stream.WriteAttribute("variables_count", columns);
  result &= stream.WriteAttribute("values_count", rows);
  result &= stream.WriteAttribute("binary_data", reinterpret_cast<unsigned char const*>(values.data()),
                                  static_cast<unsigned long>(values.size() * sizeof(double)));
  return result;
}

bool CPCADataPropertyValue::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  // The current dimensions stand in for attributes that are absent. Up to SetValues nothing is
  // changed, so a refused stream leaves the value as it was.
  long long columns = analyzer_.GetValues().cols();
  long long rows = analyzer_.GetValues().rows();
  stream.ReadAttribute("variables_count", columns);
  stream.ReadAttribute("values_count", rows);
  // Negative dimensions are refused, and so are those from 2^31 on, which the cast to int below
  // could not hold.
  constexpr long long kLimit = 1LL << 31;
  if (columns < 0 || rows < 0 || columns >= kLimit || rows >= kLimit) return false;
  // An empty matrix has no binary data to read, but its number of variables is kept, because the
  // other actions compare it with their parameter lists.
  if (rows == 0 || columns == 0) {
    analyzer_.SetVariablesCount(static_cast<int>(columns));
    analyzer_.ResetData();
    Analyse();
    return true;
  }
  // The length is checked before anything is allocated: a stored value may come from anywhere.
  unsigned long size = 0;
  // Called without a buffer to learn the stored length alone; 3 rows of 2 columns must give 48.
  stream.ReadBinaryAttribute("binary_data", nullptr, size);
  if (static_cast<unsigned long long>(size) !=
      static_cast<unsigned long long>(rows) * static_cast<unsigned long long>(columns) * sizeof(double))
    return false;
  // Read into a matrix of its own, so that a failed read does not touch the analyzer.
  Eigen::MatrixXd values(rows, columns);
  if (!stream.ReadBinaryAttribute("binary_data", reinterpret_cast<unsigned char*>(values.data()), size))
    return false;
  analyzer_.SetValues(values);
  Analyse();
  return true;
}

// The order matters: the synthesizer is initialized from the analysis just computed. Needed after
// any change to the analyzer's values.
void CPCADataPropertyValue::Analyse() {
  analyzer_.ComputeAnalysis();
  synthesizer_.Initialize();
}

// --- analysis ------------------------------------------------------------------

CPCAnalyzeAction::CPCAnalyzeAction(Containers::IConstNamedAttributes const& attributes)
    : wildcardsStringId_(Text(attributes.GetAttribute("wildcards_string_id"))),
      wildcards_(Cleaned(Text(attributes.GetAttribute("wildcards")))),
      filesCollectionId_(Text(attributes.GetAttribute("io_files_collection_id"))),
      paramPaths_(Text(attributes.GetAttribute("param_paths"))),
      paramIds_(Text(attributes.GetAttribute("param_ids"))),
      resultsCollectionId_(Text(attributes.GetAttribute("results_collection_id"))),
      propertyId_(Text(attributes.GetAttribute("property_id"))),
      resultsStringId_(Text(attributes.GetAttribute("results_string_id"))),
      accuracyParamId_(Text(attributes.GetAttribute("accuracy_param_id"))),
      currentFilePathStringId_(Text(attributes.GetAttribute("current_file_path_string_id"))) {
  // The root folders come as one list separated by ";".
  roots_.InitWithString(Cleaned(Text(attributes.GetAttribute("root_path"))).c_str(), ';');
}

// Only the property is required. The other objects are optional: one that is not found stays null,
// and Execute leaves out the step that uses it.
bool CPCAnalyzeAction::Connect(IAppModelConnect const& model) {
  Core::IMessageLog* const log = _GetMessageLog();
  property_ = Find<DataModel::ICaptureCustomProperty>(model, propertyId_, log, "property");
  if (!resultsStringId_.empty())
    resultsString_ = Find<DataModel::ICaptureString>(model, resultsStringId_, log, "string");
  if (!wildcardsStringId_.empty())
    wildcardsString_ = Find<DataModel::IConstCaptureString>(model, wildcardsStringId_, log, "string");
  if (!accuracyParamId_.empty())
    accuracyParam_ = Find<DataModel::ICaptureParam>(model, accuracyParamId_, log, "param");
  if (!currentFilePathStringId_.empty())
    currentFilePathString_ = Find<DataModel::ICaptureString>(model, currentFilePathStringId_, log, "string");
  params_.clear();
  if (!paramIds_.empty()) {
    params_.reserve(10);
    // A parameter that is not found is kept as null, so that the ones after it still line up with
    // their entries in param_paths.
    for (std::string const& id : SplitAll(paramIds_))
      params_.push_back(Find<DataModel::IConstCaptureParam>(model, id, log, "parameter"));
  }
  if (!filesCollectionId_.empty()) {
    filesCollection_ = Find<DataModel::ICollection>(model, filesCollectionId_, log, "collection");
    // In the model's pre-pass these lookups record the item objects the action uses.
    if (filesCollection_ == nullptr) model.FindObject((filesCollectionId_ + "[].path").c_str());
  }
  if (!resultsCollectionId_.empty()) {
    resultsCollection_ = Find<DataModel::ICollection>(model, resultsCollectionId_, log, "collection");
    if (resultsCollection_ == nullptr)
      for (char const* suffix : {"[].name", "[].x", "[].y"})
        model.FindObject((resultsCollectionId_ + suffix).c_str());
  }
  return property_ != nullptr;
}

// With the property gone, a later Execute returns before it uses the other pointers.
void CPCAnalyzeAction::Disconnect() {
  wildcardsString_ = nullptr;
  filesCollection_ = nullptr;
  resultsCollection_ = nullptr;
  property_ = nullptr;
  resultsString_ = nullptr;
  currentFilePathString_ = nullptr;
  accuracyParam_ = nullptr;
  params_.clear();
}

// The last name of the path is an attribute and the ones before it are nested elements below the
// root, which is not named itself. For "Gain/value" it takes the root's first "Gain" child and
// reads its "value"; a plain "value" is read from the root.
bool CPCAnalyzeAction::ReadValue(void const* document, std::string const& attributePath,
                                 double& value) const {
  auto const* element = static_cast<tinyxml2::XMLDocument const*>(document)->RootElement();
  std::vector<std::string> names;
  std::size_t start = 0;
  while (true) {
    std::size_t const end = attributePath.find('/', start);
    names.push_back(attributePath.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (std::size_t i = 0; element != nullptr && i + 1 < names.size(); ++i)
    element = element->FirstChildElement(names[i].c_str());
  if (element == nullptr) return false;
  char const* const text = element->Attribute(names.back().c_str());
  if (text == nullptr) return false;
  std::istringstream stream(text);
  // Reads "0.5" with a point whatever the system's locale is.
  stream.imbue(std::locale::classic());
  double read = 0.0;
  // Text that is no number counts as 0 and as found, whereas a missing attribute returns false and
  // lets the caller use the default.
  if (!(stream >> read)) read = 0.0;
  value = read;
  return true;
}

void CPCAnalyzeAction::ProcessFile(char const* root, std::string const& path) {
  // The patterns are tried on the path as given, relative to its root during a folder scan,
  // without regard to which one matches. Without patterns, no file is turned away here.
  if (!wildcards_.empty()) {
    bool matched = false;
    for (std::string const& pattern : SplitAll(wildcards_))
      if (CoreUtilities::CharUtils::WildCardMatch(path.c_str(), pattern.c_str(), false)) matched = true;
    if (!matched) return;
  }
  if (paramPaths_.empty()) return;
  System::CFilePath full;
  // A folder scan passes the root it is in; a path from the files collection comes without one and
  // is resolved against the configured roots.
  if (root != nullptr) {
    full = root;
    full.Down(path.c_str());
  } else {
    Core::CCharString resolved(path.c_str());
    roots_.Absolutize(resolved, true, -1);
    full = resolved.GetChar();
  }
  // The file is read from what was opened: a skin's file only inside its folders, and never a FIFO.
  std::string why;
  System::CFileDescriptor const file =
      files_ ? files_->OpenToRead(full.GetChar(), element_.c_str(), _GetMessageLog())
             : System::CFileConfinement::Anywhere().OpenToRead(full.GetChar(), why);
  struct stat status {};
  // A file that cannot be opened or is over 64 MiB adds no row, and the run goes on with the next
  // one.
  if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0 ||
      static_cast<unsigned long long>(status.st_size) > kMaxFileSize)
    return;
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  // Parses through the descriptor opened above, so the size just checked and the content read
  // belong to the same file. Malformed XML is passed over like an unreadable file.
  if (document.LoadFile(System::DescriptorPath(file.Get()).c_str()) != tinyxml2::XML_SUCCESS ||
      document.RootElement() == nullptr)
    return;
  std::vector<std::string> const entries = SplitAll(paramPaths_);
  std::vector<double> row;
  row.reserve(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    DataModel::IConstCaptureParam* const param = k < params_.size() ? params_[k] : nullptr;
    double value = 0.0;
    // A value missing from the file is replaced by the parameter's default, or by 0 without a
    // parameter, so that the row stays complete.
    if (!ReadValue(&document, entries[k], value))
      value = param != nullptr ? param->GetInfo().GetDefault() : 0.0;
    if (param != nullptr) value = ValueToPosition(*param, value);
    row.push_back(value);
  }
  // AddValues gets a bare pointer and takes as many doubles as Execute set for the variable count,
  // which is the size of params_. A shorter row would be read past its end, so lists of unequal
  // length add no rows.
  if (row.size() != params_.size()) return;
  value_.GetAnalyzer().AddValues(row.data());
  std::unique_ptr<char[]> const name(System::CFilePath(path.c_str()).BuildFileNoExtension());
  // Names and paths are added only after the row was, which keeps index i the same file here and
  // in the matrix. A new early return must come before AddValues.
  names_.emplace_back(name != nullptr ? name.get() : "");
  if (currentFilePathString_ != nullptr) fullPaths_.emplace_back(full.GetChar());
  paths_.push_back(path);
}

// Walks the folders below a root depth first. False means that the entry limit was reached and
// ends the whole scan through all the levels of recursion; a folder below kMaxDepth is merely left
// out.
bool CPCAnalyzeAction::ScanFolder(std::string const& root, std::string const& relative, int depth,
                                  int& entries) {
  System::CFilePath folder(root.c_str());
  if (!relative.empty()) folder.Down(relative.c_str());
  // Name order makes a run's order, and so the rows of its results, the same on every system.
  System::CSortedDirectoryWalker walker(folder.GetChar(), System::kSortByName);
  for (walker.First(); !walker.IsNull(); walker.Next()) {
    std::string const name = Text(walker.Item());
    if (name == "." || name == "..") continue;
    // The counter is shared by reference between folders and roots, so the limit holds for the run
    // as a whole. Folders count too, as do files that no pattern matches.
    if (++entries > kMaxEntries) return false;
    // The path stays relative to the root, for the patterns and for the paths written back later.
    std::string const path = Cleaned(relative.empty() ? name : relative + "/" + name);
    if (walker.IsDirectoryItem()) {
      if (depth < kMaxDepth && !ScanFolder(root, path, depth + 1, entries)) return false;
    } else {
      ProcessFile(root.c_str(), path);
    }
  }
  return true;
}

std::string CPCAnalyzeAction::BuildResultText() const {
  Eigen::MatrixXd const projected = value_.GetAnalyzer().GetNormalizedProjectedData();
  std::string text;
  text.reserve(static_cast<std::size_t>(projected.rows()) * 50);
  // Two columns are needed for a point; otherwise the text is empty.
  if (projected.cols() < 2 || projected.rows() < 1) return text;
  // The last column gives x and the one before it y, the same choice as in Execute, so that text
  // and collection agree. A line reads "name;x;y".
  Eigen::Index const last = projected.cols() - 1;
  for (Eigen::Index i = 0; i < projected.rows(); ++i) {
    if (static_cast<std::size_t>(i) < names_.size()) text += names_[static_cast<std::size_t>(i)];
    for (Eigen::Index column : {last, last - 1}) {
      Core::CCharString number;
      CoreUtilities::StdCharStringUtils::ConvertToString(projected(i, column), number, false,
                                                         CoreUtilities::StdCharStringUtils::kFixedNotation);
      text += ";";
      text += number.GetChar();
    }
    text += "\n";
  }
  return text;
}

void CPCAnalyzeAction::Execute() {
  names_.clear();
  paths_.clear();
  fullPaths_.clear();
  if (property_ == nullptr) return;
  // Has to precede the reading of files: it drops the rows of the last run and sets the width that
  // AddValues relies on.
  value_.GetAnalyzer().ResetData();
  value_.GetAnalyzer().SetVariablesCount(static_cast<int>(params_.size()));
  names_.reserve(30);
  paths_.reserve(30);
  fullPaths_.reserve(30);
  // When connected, the string replaces the wildcards attribute at each run, and an empty one
  // lifts the filter.
  if (wildcardsString_ != nullptr) wildcards_ = Cleaned(Text(wildcardsString_->GetValue()));
  // A connected files collection takes the place of the folder scan; the roots then serve only to
  // resolve its paths.
  if (filesCollection_ != nullptr) {
    for (int i = 0; i < filesCollection_->GetCount(); ++i)
      if (auto* const path = ItemObject<DataModel::IConstCaptureString>(filesCollection_->Item(i), "path"))
        ProcessFile(nullptr, Cleaned(Text(path->GetValue())));
  } else {
    int entries = 0;
    // A root that may not be opened is skipped and the next one tried. Reaching the entry limit
    // ends the loop instead, but the rows gathered so far are still analysed.
    for (int i = 0; i < roots_.GetCount(); ++i)
      if ((!files_ ||
           files_->OpenFolder(roots_.GetDefault(i), element_.c_str(), _GetMessageLog()).IsOpen()) &&
          !ScanFolder(roots_.GetDefault(i), "", 1, entries)) {
        if (_GetMessageLog() != nullptr)
          _GetMessageLog()->LogMessage(
              Core::IMessageLog::kError,
              ("PCAnalyze: more than " + std::to_string(kMaxEntries) + " entries, the scan stopped there.")
                  .c_str(),
              0);
        break;
      }
  }
  // The analysis is finished before the property is set, so that listeners to the property never
  // get rows without their results.
  value_.Analyse();
  property_->SetValue(value_);
  // The accuracy of two components is taken as a position and mapped to the parameter's range, so
  // the parameter can have whatever scale it likes.
  if (accuracyParam_ != nullptr)
    SetCaptured(*accuracyParam_, accuracyParam_->GetInfo().GetPositionMapper().PositionToValue(
                                     value_.GetAnalyzer().ComputeAccuracy(2)));
  if (resultsString_ != nullptr) SetCaptured(*resultsString_, BuildResultText().c_str());
  if (resultsCollection_ != nullptr) {
    Eigen::MatrixXd const projected = value_.GetAnalyzer().GetNormalizedProjectedData();
    // Without a second column there are no points, and results from an earlier run are removed.
    if (projected.cols() < 2) {
      resultsCollection_->SetCount(0);
    } else {
      // The collection is resized first, since the loop fills one item for each row.
      resultsCollection_->SetCount(static_cast<int>(projected.rows()));
      Eigen::Index const last = projected.cols() - 1;
      for (Eigen::Index i = 0; i < projected.rows(); ++i) {
        DataModel::ICollectionItem* const item = resultsCollection_->Item(static_cast<int>(i));
        std::size_t const row = static_cast<std::size_t>(i);
        if (auto* const name = ItemObject<DataModel::ICaptureString>(item, "name"))
          SetCaptured(*name, row < names_.size() ? names_[row].c_str() : "");
        if (auto* const x = ItemObject<DataModel::ICaptureParam>(item, "x"))
          SetCaptured(*x, projected(i, last));
        if (auto* const y = ItemObject<DataModel::ICaptureParam>(item, "y"))
          SetCaptured(*y, projected(i, last - 1));
      }
    }
  }
  if (currentFilePathString_ != nullptr) {
    currentFilePathString_->BeginCapture();
    // Writes the paths one after the other within a single gesture: a listener sees each file in
    // turn, and the last one remains.
    for (std::string const& path : fullPaths_) currentFilePathString_->SetValue(path.c_str());
    currentFilePathString_->EndCapture();
  }
  // The counts differ when listed files were skipped: with 5 listed and 2 unreadable, the
  // collection shrinks to the 3 that gave a row, and index i again means the same file as row i.
  // With equal counts the collection is left alone.
  if (filesCollection_ != nullptr && filesCollection_->GetCount() != static_cast<int>(paths_.size())) {
    filesCollection_->SetCount(static_cast<int>(paths_.size()));
    for (std::size_t i = 0; i < paths_.size(); ++i)
      if (auto* const path =
              ItemObject<DataModel::ICaptureString>(filesCollection_->Item(static_cast<int>(i)), "path"))
        SetCaptured(*path, paths_[i].c_str());
  }
  names_.clear();
  paths_.clear();
  fullPaths_.clear();
}

// --- synthesis -----------------------------------------------------------------

CPCSynthesizeAction::CPCSynthesizeAction(Containers::IConstNamedAttributes const& attributes)
    : propertyId_(Text(attributes.GetAttribute("property_id"))),
      xParamId_(Text(attributes.GetAttribute("x_param_id"))),
      yParamId_(Text(attributes.GetAttribute("y_param_id"))),
      paramIds_(Text(attributes.GetAttribute("param_ids"))),
      closestItemParamId_(Text(attributes.GetAttribute("closest_item_param_id"))),
      ignoreLockedParams_(Text(attributes.GetAttribute("ignore_locked_params")) == "true"),
      beginCommand_(this, &CPCSynthesizeAction::OnBeginCapture),
      endCommand_(this, &CPCSynthesizeAction::OnEndCapture) {}

// The listeners registered in Connect are members of this object, so they must be removed before
// it goes.
CPCSynthesizeAction::~CPCSynthesizeAction() {
  CPCSynthesizeAction::Disconnect();
}

bool CPCSynthesizeAction::Connect(IAppModelConnect const& model) {
  Core::IMessageLog* const log = _GetMessageLog();
  property_ = Find<DataModel::IConstCaptureCustomProperty>(model, propertyId_, log, "property");
  // Handles x and y alike, finding each and listening to its gestures. If one is missing, Connect
  // returns false but the other keeps its listeners until Disconnect.
  for (auto [id, param] : {std::pair{&xParamId_, &x_}, std::pair{&yParamId_, &y_}}) {
    *param = Find<DataModel::IConstCaptureParam>(model, *id, log, "param");
    if (*param == nullptr) continue;
    (*param)->GetBeginCaptureEvent().AddListener(beginCommand_);
    (*param)->GetEndCaptureEvent().AddListener(endCommand_);
  }
  if (!closestItemParamId_.empty())
    closestItem_ = Find<DataModel::ICaptureParam>(model, closestItemParamId_, log, "param");
  outputs_.clear();
  if (!paramIds_.empty()) {
    outputs_.reserve(10);
    for (std::string const& id : SplitAll(paramIds_))
      outputs_.push_back(Find<DataModel::ICaptureParam>(model, id, log, "parameter"));
  }
  return property_ != nullptr && x_ != nullptr && y_ != nullptr;
}

void CPCSynthesizeAction::Disconnect() {
  property_ = nullptr;
  closestItem_ = nullptr;
  // The listeners are removed before the pointer is cleared, as it is the only way back to the
  // events.
  for (DataModel::IConstCaptureParam** param : {&x_, &y_}) {
    if (*param == nullptr) continue;
    (*param)->GetBeginCaptureEvent().RemoveListener(beginCommand_);
    (*param)->GetEndCaptureEvent().RemoveListener(endCommand_);
    *param = nullptr;
  }
}

void CPCSynthesizeAction::BeginOutputs() {
  // Gestures on x and y and the one in Execute may overlap, so only the first opens the outputs.
  // Dragging both: x begins (1, outputs open), y begins (2), Execute goes to 3 and back, y ends
  // (1), x ends (0, outputs close).
  if (captureDepth_++ != 0) return;
  for (DataModel::ICaptureParam* const output : outputs_)
    if (output != nullptr) output->BeginCapture();
}

void CPCSynthesizeAction::EndOutputs() {
  // An end without a counted begin, as when the action is connected in the middle of a gesture, is
  // ignored and does not make the depth negative.
  if (captureDepth_ <= 0) return;
  if (--captureDepth_ != 0) return;
  for (DataModel::ICaptureParam* const output : outputs_)
    if (output != nullptr) output->EndCapture();
}

void CPCSynthesizeAction::OnBeginCapture() {
  BeginOutputs();
}

void CPCSynthesizeAction::OnEndCapture() {
  EndOutputs();
}

void CPCSynthesizeAction::Execute() {
  if (x_ == nullptr || y_ == nullptr) return;
  CPCADataPropertyValue const* const analysis = AnalysisOf(property_);
  if (analysis == nullptr) return;
  int const count = analysis->GetAnalyzer().GetVariablesCount();
  // Synthesize2D fills one double for each variable and the loop below reads one for each output,
  // so the two counts must agree.
  if (count != static_cast<int>(outputs_.size())) return;
  double const px = ValueToPosition(*x_, x_->GetValue());
  double const py = ValueToPosition(*y_, y_->GetValue());
  std::vector<double> row(static_cast<std::size_t>(count), 0.0);
  int const index = analysis->GetSynthesizer().Synthesize2D(px, py, row.data());
  // A negative index means that there is no result, and the outputs keep their values.
  if (index < 0) return;
  // Opens a gesture of its own when x and y are set without one; during a drag it only raises the
  // depth.
  BeginOutputs();
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    DataModel::ICaptureParam* const output = outputs_[i];
    if (output == nullptr) continue;
    if (ignoreLockedParams_) {
      if (auto const* metadata = output->GetInfo().GetMetadata()) {
        char const* const type = Runtime::TTypeInfo<DataModel::IConstCaptureParam>::id;
        // The "locked" object is built for this one question and has to be released again. The
        // metadata is asked to destroy it first, and it is deleted here only if the metadata
        // declines; its value is therefore read before that.
        if (void* const locked = metadata->BuildObjectWithType("locked", type, nullptr)) {
          double const value = static_cast<DataModel::IConstCaptureParam*>(locked)->GetValue();
          if (!metadata->DestroyObjectWithType(locked, type))
            delete static_cast<DataModel::IConstCaptureParam*>(locked);
          if (value != 0.0) continue;
        }
      }
    }
    double p = std::max(std::min(row[i], 1.0), 0.0);
    // The default gets the same snapping as the two ends, so that a point standing for the default
    // restores it exactly.
    double const defaultPosition = ValueToPosition(*output, output->GetInfo().GetDefault());
    if (p < kSnap) {
      p = 0.0;
    } else if (p > 1.0 - kSnap) {
      p = 1.0;
    } else if (std::fabs(p - defaultPosition) < kSnap) {
      p = defaultPosition;
    }
    // A NaN passes through the clamping and the comparisons unchanged, since they are all false
    // for it, and is stopped here; that output keeps its value.
    if (!std::isnan(p)) output->SetValue(PositionToValue(*output, p));
  }
  EndOutputs();
  // Reported after the outputs were written, so a listener to the index finds them up to date.
  if (closestItem_ != nullptr) SetCaptured(*closestItem_, static_cast<double>(index));
}

// --- projection ----------------------------------------------------------------

CPCProjectAction::CPCProjectAction(Containers::IConstNamedAttributes const& attributes)
    : propertyId_(Text(attributes.GetAttribute("property_id"))),
      paramIds_(Text(attributes.GetAttribute("param_ids"))),
      xParamId_(Text(attributes.GetAttribute("x_param_id"))),
      yParamId_(Text(attributes.GetAttribute("y_param_id"))) {}

bool CPCProjectAction::Connect(IAppModelConnect const& model) {
  Core::IMessageLog* const log = _GetMessageLog();
  property_ = Find<DataModel::IConstCaptureCustomProperty>(model, propertyId_, log, "property");
  x_ = Find<DataModel::ICaptureParam>(model, xParamId_, log, "param");
  y_ = Find<DataModel::ICaptureParam>(model, yParamId_, log, "param");
  inputs_.clear();
  if (!paramIds_.empty()) {
    inputs_.reserve(10);
    // An input that is not found keeps its place as null, so that the others stay on their own
    // columns.
    for (std::string const& id : SplitAll(paramIds_))
      inputs_.push_back(Find<DataModel::ICaptureParam>(model, id, log, "parameter"));
  }
  return property_ != nullptr && x_ != nullptr && y_ != nullptr;
}

void CPCProjectAction::Disconnect() {
  property_ = nullptr;
  x_ = nullptr;
  y_ = nullptr;
}

void CPCProjectAction::Execute() {
  if (x_ == nullptr || y_ == nullptr) return;
  CPCADataPropertyValue const* const analysis = AnalysisOf(property_);
  if (analysis == nullptr) return;
  int const count = analysis->GetAnalyzer().GetVariablesCount();
  // A plane needs at least two variables, and Project2D takes one double for each variable from
  // the row.
  if (count < 2 || count != static_cast<int>(inputs_.size())) return;
  std::vector<double> row(static_cast<std::size_t>(count), 0.0);
  // A missing input counts as position 0.
  for (std::size_t i = 0; i < inputs_.size(); ++i)
    if (inputs_[i] != nullptr) row[i] = ValueToPosition(*inputs_[i], inputs_[i]->GetValue());
  double x = 0.0;
  double y = 0.0;
  analysis->GetSynthesizer().Project2D(row.data(), x, y);
  // The current parameters may project outside the square that x and y cover; the point is then
  // moved to its edge.
  x = std::max(std::min(x, 1.0), 0.0);
  y = std::max(std::min(y, 1.0), 0.0);
  // Both gestures are opened before the first write and closed after the last. A synthesize action
  // listening to the same two parameters thus sees one overlapping gesture and opens its outputs
  // once.
  x_->BeginCapture();
  y_->BeginCapture();
  x_->SetValue(PositionToValue(*x_, x));
  y_->SetValue(PositionToValue(*y_, y));
  x_->EndCapture();
  y_->EndCapture();
}

}  // namespace Omber::AppEngine::ModelActions

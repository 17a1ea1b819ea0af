#pragma once
// Principal-component maps of presets. "PCAnalyze" reads one number per parameter from each of a
// set of XML files (one file per observation), analyses the observations and publishes the
// analysis in a custom property (CPCADataPropertyValue), the share of the variance the first two
// components explain, and each file's coordinates on them normalised to [0, 1] (a text of
// "name;x;y\n" lines and a collection). "PCSynthesize" sets the parameters from a point (x, y) of
// that plane; "PCProject" places the parameters' current values as a point of it. Values are
// analysed as positions (each parameter's position mapper).
//
// Bounds: scanned folders are walked in name order, without following links to folders, 32
// levels deep at most, and a run stops after 100,000 entries (with an Error when a log is set);
// only regular files of 64 MiB at most are read.
//
// Threads: the model's thread (connection, runs, capture handlers). No lock is taken.

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/AppEngine/SkinModel/SkinFileAccess.h>
#include <Omber/DataModel/Collection.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/Math/PCAnalyzer.h>
#include <Omber/Math/PCSynthesizer.h>
#include <Omber/System/RootFilePathList.h>

#include <string>
#include <vector>

namespace Omber::AppEngine::ModelActions {

// An analysis as a custom-property value: the observations (saved) and the analysis and map
// computed from them (rebuilt when read).
class CPCADataPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue {
 public:
  CPCADataPropertyValue();
  // Takes the observations, the variable count and the analysis; the copy's map is rebuilt.
  CPCADataPropertyValue(CPCADataPropertyValue const& other);
  CPCADataPropertyValue& operator=(CPCADataPropertyValue const&) = delete;
  ~CPCADataPropertyValue() override = default;

  void* CastTo(char const* id) override;
  void const* CastTo(char const* id) const override;
  IDynamicPropertyValue* Clone() const override { return new CPCADataPropertyValue(*this); }
  // Same counts and equal observations (two elements are equal when neither is less).
  bool Equals(IDynamicPropertyValue const& other) const override;
  char const* GetType() const override;
  // "variables_count", "values_count" (64-bit integers) and "binary_data" (the observations as
  // 64-bit floats in the processor's byte order, column after column).
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Reads the stored observations and rebuilds the analysis and the map. Counts that are negative
  // or not below 2^31, or a binary_data whose length is not rows x columns x 8 bytes, leave the
  // value unchanged and give false. A zero count restores an empty analysis.
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

  Math::PCAnalyzer& GetAnalyzer() { return analyzer_; }
  Math::PCAnalyzer const& GetAnalyzer() const { return analyzer_; }
  Math::PCSynthesizer const& GetSynthesizer() const { return synthesizer_; }
  // Analyses the observations and rebuilds the map.
  void Analyse();

 private:
  Math::PCAnalyzer analyzer_;
  Math::PCSynthesizer synthesizer_;
};

class CPCAnalyzeAction : public CBaseCustomAction, public virtual IFileAccessAction {
 public:
  static constexpr int kMaxDepth = 32;
  static constexpr int kMaxEntries = 100000;

  explicit CPCAnalyzeAction(Containers::IConstNamedAttributes const& attributes);
  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override;
  void Execute() override;

  // The text of the last run's results (the value the results string receives).
  std::string BuildResultText() const;
  // Given a skin's file access, only folders and files that resolve inside the skin's folders are
  // read (a refusal is said once).
  void SetFileAccess(CSharedSkinFileAccess access, char const* element) override {
    files_ = std::move(access);
    element_ = element != nullptr ? element : "";
  }

 private:
  void ProcessFile(char const* root, std::string const& path);
  bool ScanFolder(std::string const& root, std::string const& relative, int depth, int& entries);
  bool ReadValue(void const* document, std::string const& attributePath, double& value) const;

  std::string wildcardsStringId_;
  std::string wildcards_;
  std::string filesCollectionId_;
  std::string paramPaths_;
  std::string paramIds_;
  System::CRootFilePathList roots_;
  std::string resultsCollectionId_;
  std::string propertyId_;
  std::string resultsStringId_;
  std::string accuracyParamId_;
  std::string currentFilePathStringId_;

  DataModel::IConstCaptureString* wildcardsString_ = nullptr;
  std::vector<DataModel::IConstCaptureParam*> params_;
  DataModel::ICollection* filesCollection_ = nullptr;
  DataModel::ICaptureCustomProperty* property_ = nullptr;
  DataModel::ICaptureString* resultsString_ = nullptr;
  DataModel::ICaptureString* currentFilePathString_ = nullptr;
  DataModel::ICaptureParam* accuracyParam_ = nullptr;
  DataModel::ICollection* resultsCollection_ = nullptr;

  std::vector<std::string> names_;
  std::vector<std::string> paths_;
  std::vector<std::string> fullPaths_;
  CPCADataPropertyValue value_;
  CSharedSkinFileAccess files_;
  std::string element_;
};

class CPCSynthesizeAction : public CBaseCustomAction {
 public:
  explicit CPCSynthesizeAction(Containers::IConstNamedAttributes const& attributes);
  ~CPCSynthesizeAction() override;
  CPCSynthesizeAction(CPCSynthesizeAction const&) = delete;
  CPCSynthesizeAction& operator=(CPCSynthesizeAction const&) = delete;
  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override;
  void Execute() override;
  // A gesture on x or y is one gesture on every output.
  void OnBeginCapture();
  void OnEndCapture();

 private:
  void BeginOutputs();
  void EndOutputs();

  std::string propertyId_;
  std::string xParamId_;
  std::string yParamId_;
  std::string paramIds_;
  std::string closestItemParamId_;
  bool ignoreLockedParams_;
  Core::TCommand<CPCSynthesizeAction> beginCommand_;
  Core::TCommand<CPCSynthesizeAction> endCommand_;
  int captureDepth_ = 0;
  DataModel::IConstCaptureCustomProperty* property_ = nullptr;
  DataModel::IConstCaptureParam* x_ = nullptr;
  DataModel::IConstCaptureParam* y_ = nullptr;
  std::vector<DataModel::ICaptureParam*> outputs_;
  DataModel::ICaptureParam* closestItem_ = nullptr;
};

class CPCProjectAction : public CBaseCustomAction {
 public:
  explicit CPCProjectAction(Containers::IConstNamedAttributes const& attributes);
  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override;
  // An input slot whose id did not resolve contributes position 0.
  void Execute() override;

 private:
  std::string propertyId_;
  std::string paramIds_;
  std::string xParamId_;
  std::string yParamId_;
  DataModel::IConstCaptureCustomProperty* property_ = nullptr;
  DataModel::ICaptureParam* x_ = nullptr;
  DataModel::ICaptureParam* y_ = nullptr;
  std::vector<DataModel::ICaptureParam*> inputs_;
};

template <class TAction>
class TPCActionFactory : public CBaseCustomActionFactory {
 public:
  ICustomAction* BuildCustomAction(Containers::IConstNamedAttributes const& attributes) const override {
    return new TAction(attributes);
  }
};
using CPCAnalyzeActionFactory = TPCActionFactory<CPCAnalyzeAction>;
using CPCSynthesizeActionFactory = TPCActionFactory<CPCSynthesizeAction>;
using CPCProjectActionFactory = TPCActionFactory<CPCProjectAction>;

}  // namespace Omber::AppEngine::ModelActions

OMBER_DECLARE_TYPE_INFO(Omber::AppEngine::ModelActions::CPCADataPropertyValue);

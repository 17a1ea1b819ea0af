#pragma once
// The per-instance object of an AAX plug-in in the library stand-in.
//
// AAX_IEffectParameters is what the host calls (through the object's virtual
// table only, since a plug-in module exports nothing but its entries);
// AAX_CEffectParameters implements it over a parameter manager, a packet
// dispatcher and the library's own chunk of parameter values, and leaves
// EffectInit, the chunk calls, curve data and custom data for a plug-in to
// override.
//
// Life cycle: created by the effect's creation procedure -> Initialize
// (controller, transport, automation delegate; runs EffectInit once) ->
// blocks, parameter and chunk calls -> Uninitialize -> deleted. All calls
// but the algorithm's come from the host's main thread.

#include <Platform/SDK/AAX/AAX_Parameters.h>

#include <atomic>
#include <set>
#include <string>

class AAX_IEffectParameters {
 public:
  virtual ~AAX_IEffectParameters() = default;
  // Runs EffectInit; the delegates stay the host's.
  virtual AAX_Result Initialize(AAX_IController* controller, AAX_ITransport* transport,
                                AAX_IAutomationDelegate* automation) = 0;
  virtual AAX_Result Uninitialize() = 0;
  // Posts the packets of changed parameters (before each block).
  virtual AAX_Result GenerateCoefficients() = 0;
  // Counts state changes; the host marks its session modified when it moves.
  virtual AAX_Result GetNumberOfChanges(std::int32_t* changes) const = 0;

  virtual AAX_Result GetNumberOfParameters(std::int32_t* count) const = 0;
  virtual AAX_Result GetParameterIDFromIndex(std::int32_t index, AAX_IString* id) const = 0;
  virtual AAX_Result GetParameterIndex(AAX_CParamID id, std::int32_t* index) const = 0;
  virtual AAX_Result GetParameterName(AAX_CParamID id, AAX_IString* name) const = 0;
  virtual AAX_Result GetParameterNameOfLength(AAX_CParamID id, AAX_IString* name,
                                              std::int32_t length) const = 0;
  virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const = 0;
  virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value) = 0;
  virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const = 0;
  virtual AAX_Result GetParameterValueString(AAX_CParamID id, AAX_IString* text,
                                             std::int32_t maxLength) const = 0;
  virtual AAX_Result GetParameterStringFromValue(AAX_CParamID id, double value, AAX_IString* text,
                                                 std::int32_t maxLength) const = 0;
  virtual AAX_Result GetParameterValueFromString(AAX_CParamID id, double* value,
                                                 const AAX_IString& text) const = 0;
  virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, std::int32_t* steps) const = 0;
  virtual AAX_Result GetParameterType(AAX_CParamID id, std::int32_t* type) const = 0;
  virtual AAX_Result GetParameterIsAutomatable(AAX_CParamID id, AAX_CBoolean* automatable) const = 0;
  virtual AAX_Result UpdateParameterTouch(AAX_CParamID id, AAX_CBoolean touched) = 0;

  virtual AAX_Result GetNumberOfChunks(std::int32_t* count) const = 0;
  virtual AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const = 0;
  // Bytes of the whole chunk record the host allocates for GetChunk.
  virtual AAX_Result GetChunkSize(AAX_CTypeID id, std::uint32_t* size) const = 0;
  virtual AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const = 0;
  virtual AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) = 0;
  virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* equal) const = 0;

  virtual AAX_Result GetCurveData(AAX_CTypeID type, const float* values, std::uint32_t count,
                                  float* results) const = 0;
  virtual AAX_Result GetCustomData(AAX_CTypeID type, std::uint32_t size, void* data,
                                   std::uint32_t* written) const = 0;
};

class AAX_CEffectParameters : public AAX_IEffectParameters {
 public:
  // The library's own chunk: the values of every parameter not filtered out.
  static constexpr AAX_CTypeID kParameterChunkID = AAX_FourCC("prms");

  AAX_CEffectParameters();
  ~AAX_CEffectParameters() override;
  AAX_CEffectParameters(const AAX_CEffectParameters&) = delete;
  AAX_CEffectParameters& operator=(const AAX_CEffectParameters&) = delete;

  AAX_Result Initialize(AAX_IController* controller, AAX_ITransport* transport,
                        AAX_IAutomationDelegate* automation) override;
  AAX_Result Uninitialize() override;
  AAX_Result GenerateCoefficients() override;
  AAX_Result GetNumberOfChanges(std::int32_t* changes) const override;

  AAX_Result GetNumberOfParameters(std::int32_t* count) const override;
  AAX_Result GetParameterIDFromIndex(std::int32_t index, AAX_IString* id) const override;
  AAX_Result GetParameterIndex(AAX_CParamID id, std::int32_t* index) const override;
  AAX_Result GetParameterName(AAX_CParamID id, AAX_IString* name) const override;
  AAX_Result GetParameterNameOfLength(AAX_CParamID id, AAX_IString* name, std::int32_t length) const override;
  AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const override;
  AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value) override;
  AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const override;
  AAX_Result GetParameterValueString(AAX_CParamID id, AAX_IString* text,
                                     std::int32_t maxLength) const override;
  AAX_Result GetParameterStringFromValue(AAX_CParamID id, double value, AAX_IString* text,
                                         std::int32_t maxLength) const override;
  AAX_Result GetParameterValueFromString(AAX_CParamID id, double* value,
                                         const AAX_IString& text) const override;
  AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, std::int32_t* steps) const override;
  AAX_Result GetParameterType(AAX_CParamID id, std::int32_t* type) const override;
  AAX_Result GetParameterIsAutomatable(AAX_CParamID id, AAX_CBoolean* automatable) const override;
  AAX_Result UpdateParameterTouch(AAX_CParamID id, AAX_CBoolean touched) override;

  AAX_Result GetNumberOfChunks(std::int32_t* count) const override;
  AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const override;
  AAX_Result GetChunkSize(AAX_CTypeID id, std::uint32_t* size) const override;
  AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const override;
  AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;
  AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* equal) const override;

  AAX_Result GetCurveData(AAX_CTypeID type, const float* values, std::uint32_t count,
                          float* results) const override;
  AAX_Result GetCustomData(AAX_CTypeID type, std::uint32_t size, void* data,
                           std::uint32_t* written) const override;

  // Instances alive in this module (ACFCanUnloadNow).
  static int GetInstanceCount() { return instances_.load(); }

 protected:
  // Called once by Initialize, with the controller and transport set.
  virtual AAX_Result EffectInit() { return AAX_SUCCESS; }

  AAX_IController* Controller() const { return controller_; }
  AAX_ITransport* Transport() const { return transport_; }
  AAX_IAutomationDelegate* AutomationDelegate() const { return automation_; }
  // Leaves the parameter out of the library's parameter chunk.
  void FilterParameterIDOnSave(AAX_CParamID id);
  // Adds one to the count GetNumberOfChanges reports.
  void AddChange() { changes_.fetch_add(1, std::memory_order_relaxed); }

  AAX_CParameterManager mParameterManager;
  AAX_CPacketDispatcher mPacketDispatcher;

 private:
  std::string BuildParameterChunkData() const;

  AAX_IController* controller_ = nullptr;
  AAX_ITransport* transport_ = nullptr;
  AAX_IAutomationDelegate* automation_ = nullptr;
  std::atomic<std::int32_t> changes_{0};
  std::set<std::string> filteredOnSave_;
  bool initialized_ = false;
  static std::atomic<int> instances_;
};

#pragma once
// Parameters of the AAX plug-in library stand-in: taper and display
// delegates, the parameter interface the host sees (normalized values 0 to 1,
// texts, steps), the typed parameter AAX_CParameter<T>, the manager that owns
// an instance's parameters and the packet dispatcher that turns parameter
// changes into data-in port packets.
//
// Threads: parameters are set by the host's main thread (host changes) and
// by whatever thread the plug-in changes them on; the library itself takes
// no lock, as the plug-in's parameter objects decide their own safety.

#include <Platform/SDK/AAX/AAX.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

template <class T>
class AAX_ITaperDelegate {
 public:
  virtual ~AAX_ITaperDelegate() = default;
  virtual AAX_ITaperDelegate* Clone() const = 0;
  virtual T GetMaximumValue() const = 0;
  virtual T GetMinimumValue() const = 0;
  virtual T ConstrainRealValue(T value) const = 0;
  virtual T NormalizedToReal(double normalized) const = 0;
  virtual double RealToNormalized(T value) const = 0;
};

template <class T>
class AAX_IDisplayDelegate {
 public:
  virtual ~AAX_IDisplayDelegate() = default;
  virtual AAX_IDisplayDelegate* Clone() const = 0;
  virtual bool ValueToString(T value, AAX_CString* text) const = 0;
  virtual bool ValueToString(T value, std::int32_t maxChars, AAX_CString* text) const = 0;
  virtual bool StringToValue(const AAX_CString& text, T* value) const = 0;
};

// What the host and the library see of any parameter.
class AAX_IParameter {
 public:
  virtual ~AAX_IParameter() = default;
  virtual AAX_CParamID Identifier() const = 0;
  virtual const AAX_CString& Name() const = 0;
  virtual void SetName(const AAX_CString& name) = 0;
  virtual void AddShortenedName(const AAX_CString& name) = 0;
  // The longest name of at most `length` characters (the full name cut when
  // no shortened name fits).
  virtual AAX_CString ShortenedName(std::int32_t length) const = 0;
  virtual double GetNormalizedValue() const = 0;
  virtual double GetNormalizedDefaultValue() const = 0;
  // The host changed the value (automation, a control surface, a chunk).
  virtual void UpdateNormalizedValue(double normalized) = 0;
  virtual bool GetValueString(std::int32_t maxChars, AAX_CString* text) const = 0;
  virtual bool GetNormalizedValueFromString(const AAX_CString& text, double* normalized) const = 0;
  virtual bool GetStringFromNormalizedValue(double normalized, std::int32_t maxChars,
                                            AAX_CString* text) const = 0;
  virtual std::uint32_t GetNumberOfSteps() const = 0;
  virtual void SetNumberOfSteps(std::uint32_t steps) = 0;
  virtual std::int32_t GetType() const = 0;
  virtual void SetType(std::int32_t type) = 0;
  virtual bool Automatable() const = 0;
  virtual void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) = 0;
  virtual void Touch() = 0;
  virtual void Release() = 0;
};

template <class T>
class AAX_CParameter : public AAX_IParameter {
 public:
  // Takes clones of the delegates.
  AAX_CParameter(AAX_CParamID identifier, const AAX_CString& name, T defaultValue,
                 const AAX_ITaperDelegate<T>& taper, const AAX_IDisplayDelegate<T>& display, bool automatable)
      : identifier_(identifier != nullptr ? identifier : ""),
        name_(name),
        defaultValue_(defaultValue),
        value_(defaultValue),
        taper_(taper.Clone()),
        display_(display.Clone()),
        automatable_(automatable) {}

  AAX_CParamID Identifier() const override { return identifier_.c_str(); }
  const AAX_CString& Name() const override { return name_; }
  void SetName(const AAX_CString& name) override { name_ = name; }
  void AddShortenedName(const AAX_CString& name) override { shortNames_.push_back(name); }
  AAX_CString ShortenedName(std::int32_t length) const override {
    if (length < 0) length = 0;
    if (name_.Length() <= static_cast<std::size_t>(length)) return name_;
    const AAX_CString* best = nullptr;
    for (const AAX_CString& candidate : shortNames_)
      if (candidate.Length() <= static_cast<std::size_t>(length) &&
          (best == nullptr || candidate.Length() > best->Length()))
        best = &candidate;
    if (best != nullptr) return *best;
    return AAX_CString(name_.StdString().substr(0, static_cast<std::size_t>(length)).c_str());
  }
  std::size_t GetShortenedNamesCount() const { return shortNames_.size(); }
  const AAX_CString& GetShortenedNameAt(std::size_t index) const { return shortNames_[index]; }

  double GetNormalizedValue() const override { return taper_->RealToNormalized(value_); }
  double GetNormalizedDefaultValue() const override { return taper_->RealToNormalized(defaultValue_); }
  void UpdateNormalizedValue(double normalized) override {
    const T value = taper_->NormalizedToReal(normalized);
    if (needNotify_ || value != value_) {
      value_ = value;
      if (automationDelegate_ != nullptr) automationDelegate_->PostCurrentValue(Identifier(), normalized);
      needNotify_ = false;
    }
  }
  bool GetValueString(std::int32_t maxChars, AAX_CString* text) const override {
    return display_->ValueToString(value_, maxChars, text);
  }
  bool GetNormalizedValueFromString(const AAX_CString& text, double* normalized) const override {
    T value{};
    if (normalized == nullptr || !display_->StringToValue(text, &value)) return false;
    *normalized = taper_->RealToNormalized(value);
    return true;
  }
  bool GetStringFromNormalizedValue(double normalized, std::int32_t maxChars,
                                    AAX_CString* text) const override {
    return display_->ValueToString(taper_->NormalizedToReal(normalized), maxChars, text);
  }
  std::uint32_t GetNumberOfSteps() const override { return steps_; }
  void SetNumberOfSteps(std::uint32_t steps) override { steps_ = steps; }
  std::int32_t GetType() const override { return type_; }
  void SetType(std::int32_t type) override { type_ = type; }
  bool Automatable() const override { return automatable_; }
  void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) override { automationDelegate_ = delegate; }
  AAX_IAutomationDelegate* GetAutomationDelegate() const { return automationDelegate_; }
  void Touch() override {
    if (automationDelegate_ != nullptr) automationDelegate_->PostTouchRequest(Identifier());
  }
  void Release() override {
    if (automationDelegate_ != nullptr) automationDelegate_->PostReleaseRequest(Identifier());
  }

  // The plug-in's own side.
  T GetValue() const { return value_; }
  T GetDefaultValue() const { return defaultValue_; }
  void SetDefaultValue(T value) { defaultValue_ = value; }
  // Sets the value as the plug-in sees it; the host learns it with the next
  // UpdateNormalizedValue (nothing is sent).
  void SetValueWithDouble(double value) { value_ = static_cast<T>(value); }
  const AAX_ITaperDelegate<T>& TaperDelegate() const { return *taper_; }
  const AAX_IDisplayDelegate<T>& DisplayDelegate() const { return *display_; }

 protected:
  std::string identifier_;
  AAX_CString name_;
  std::vector<AAX_CString> shortNames_;
  T defaultValue_;
  T value_;
  std::unique_ptr<AAX_ITaperDelegate<T>> taper_;
  std::unique_ptr<AAX_IDisplayDelegate<T>> display_;
  bool automatable_;
  std::uint32_t steps_ = 128;
  std::int32_t type_ = AAX_eParameterType_Continuous;
  AAX_IAutomationDelegate* automationDelegate_ = nullptr;
  // The next UpdateNormalizedValue reports the value even when unchanged.
  bool needNotify_ = true;
};

// Owns an instance's parameters, in the order they were added.
class AAX_CParameterManager {
 public:
  AAX_CParameterManager() = default;
  AAX_CParameterManager(const AAX_CParameterManager&) = delete;
  AAX_CParameterManager& operator=(const AAX_CParameterManager&) = delete;

  // Takes ownership; a null parameter is ignored.
  void AddParameter(AAX_IParameter* parameter);
  void ReserveParameters(std::size_t count) { parameters_.reserve(count); }
  std::int32_t NumParameters() const { return static_cast<std::int32_t>(parameters_.size()); }
  AAX_IParameter* GetParameter(std::int32_t index) const;
  // The first parameter with that identifier, or null.
  AAX_IParameter* GetParameterByID(AAX_CParamID id) const;
  // -1 when there is none.
  std::int32_t GetParameterIndex(AAX_CParamID id) const;
  void SetAutomationDelegate(AAX_IAutomationDelegate* delegate);
  void RemoveAllParameters() { parameters_.clear(); }

 private:
  std::vector<std::unique_ptr<AAX_IParameter>> parameters_;
};

// Turns parameter changes into data-in port packets: each registered
// parameter posts its value to its field when it changed since the last
// dispatch (and once at the first dispatch).
class AAX_CPacketDispatcher {
 public:
  // Writes the packet for a parameter into `packet` (at most 8 bytes) and
  // returns its size.
  using Generator = std::uint32_t (*)(const AAX_IParameter& parameter, unsigned char* packet);
  // The single-value packet: the parameter's normalized value mapped back to
  // its real value is not known to the library, so the packet carries the
  // parameter's current value as the plug-in sees it (a 4-byte float) when
  // it is an AAX_CParameter<double>, else its normalized value.
  static std::uint32_t GenerateSingleValuePacket(const AAX_IParameter& parameter, unsigned char* packet);

  void RegisterPacket(AAX_CParamID id, AAX_CFieldIndex field,
                      Generator generator = &GenerateSingleValuePacket);
  // A host or plug-in change of that parameter: its packet is due.
  void SetDirty(AAX_CParamID id);
  void SetAllDirty();
  // Posts every due packet to the controller.
  AAX_Result Dispatch(const AAX_CParameterManager& parameters, AAX_IController* controller);

 private:
  struct Registration {
    std::string id;
    AAX_CFieldIndex field;
    Generator generator;
    bool dirty;
  };
  std::vector<Registration> registrations_;
};

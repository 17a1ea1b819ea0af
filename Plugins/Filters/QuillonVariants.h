#pragma once
// Fixed-layout variants of the scripted filter: each is CQuillonFilter
// unchanged except for its I/O configurations, a table of its own shared by
// all its instances (a process information given in the Create record is
// ignored), and the maximum channel counts it gives the base filter (the
// largest counts of its table, which size the level meters).
//
//   CQuillonSynth        17 configurations, default 1 (2 in, 16 out)
//   CQuillonWithSideChain 17 configurations, default 1 (4 in, 2 out)
//   CQuillonAUSynth      19 configurations, default 1 (2 in, 16 out)
//   CQuillonStereo       2 configurations, default 0 (4 in, 2 out)
//   CQuillonMono         2 configurations, default 0 (2 in, 1 out)
//   CQuillonStereoSynth  4 configurations, default 0 (2 in, 16 out)
//   CQuillonMonoSynth    2 configurations, default 0 (1 in, 8 out)
//   CQuillonStandalone   26 named configurations, default 1 ("Stereo")
//
// Threads: as CQuillonFilter. Each table is built once, on the first
// GetProcessInfo of any instance of its class, under a one-time guard (a
// failed build is tried again by the next call), and only read afterwards.
// Real-time safety: GetProcessInfo after the first call returns the shared
// object without allocating or locking.

#include <Plugins/Filters/QuillonFilter.h>

namespace PluginsFilters {

class CQuillonSynth : public CQuillonFilter {
 public:
  explicit CQuillonSynth(const Create& create);
  CQuillonSynth(const CQuillonSynth& other) = default;
  ~CQuillonSynth() override = default;
  Omber::Audio::DSP::IFilter* Clone() const override;
  const Omber::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
};

class CQuillonWithSideChain : public CQuillonFilter {
 public:
  explicit CQuillonWithSideChain(const Create& create);
  CQuillonWithSideChain(const CQuillonWithSideChain& other) = default;
  ~CQuillonWithSideChain() override = default;
  Omber::Audio::DSP::IFilter* Clone() const override;
  const Omber::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
};

class CQuillonAUSynth : public CQuillonFilter {
 public:
  explicit CQuillonAUSynth(const Create& create);
  CQuillonAUSynth(const CQuillonAUSynth& other) = default;
  ~CQuillonAUSynth() override = default;
  Omber::Audio::DSP::IFilter* Clone() const override;
  const Omber::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
};

class CQuillonStereo : public CQuillonFilter {
 public:
  explicit CQuillonStereo(const Create& create);
  CQuillonStereo(const CQuillonStereo& other) = default;
  ~CQuillonStereo() override = default;
  Omber::Audio::DSP::IFilter* Clone() const override;
  const Omber::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
};

class CQuillonMono : public CQuillonFilter {
 public:
  explicit CQuillonMono(const Create& create);
  CQuillonMono(const CQuillonMono& other) = default;
  ~CQuillonMono() override = default;
  Omber::Audio::DSP::IFilter* Clone() const override;
  const Omber::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
};

class CQuillonStereoSynth : public CQuillonFilter {
 public:
  explicit CQuillonStereoSynth(const Create& create);
  CQuillonStereoSynth(const CQuillonStereoSynth& other) = default;
  ~CQuillonStereoSynth() override = default;
  Omber::Audio::DSP::IFilter* Clone() const override;
  const Omber::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
};

class CQuillonMonoSynth : public CQuillonFilter {
 public:
  explicit CQuillonMonoSynth(const Create& create);
  CQuillonMonoSynth(const CQuillonMonoSynth& other) = default;
  ~CQuillonMonoSynth() override = default;
  Omber::Audio::DSP::IFilter* Clone() const override;
  const Omber::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
};

class CQuillonStandalone : public CQuillonFilter {
 public:
  explicit CQuillonStandalone(const Create& create);
  CQuillonStandalone(const CQuillonStandalone& other) = default;
  ~CQuillonStandalone() override = default;
  Omber::Audio::DSP::IFilter* Clone() const override;
  const Omber::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
};

}  // namespace PluginsFilters

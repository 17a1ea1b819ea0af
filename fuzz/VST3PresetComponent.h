// A VST3 component whose whole state is a byte string, for the ".vstpreset"
// fuzz target and its seeds: it takes whatever state a preset file hands it
// (reading in small steps, never past a bound) and writes back what it holds.
#pragma once

#include <Platform/SDK/VST3/VST3HostClasses.h>

#include <string>

namespace OmberFuzz {

class CVST3StateComponent : public Steinberg::FObject, public Steinberg::Vst::IComponent {
 public:
  using tresult = Steinberg::tresult;
  tresult queryInterface(const Steinberg::TUID iid, void** obj) override {
    return FObject::queryInterface(iid, obj);
  }
  Steinberg::uint32 addRef() override { return FObject::addRef(); }
  Steinberg::uint32 release() override { return FObject::release(); }
  tresult initialize(Steinberg::FUnknown*) override { return Steinberg::kResultOk; }
  tresult terminate() override { return Steinberg::kResultOk; }
  tresult getControllerClassId(Steinberg::TUID) override { return Steinberg::kResultFalse; }
  tresult setIoMode(Steinberg::Vst::IoMode) override { return Steinberg::kResultOk; }
  Steinberg::int32 getBusCount(Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection) override { return 0; }
  tresult getBusInfo(Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection, Steinberg::int32,
                     Steinberg::Vst::BusInfo&) override {
    return Steinberg::kResultFalse;
  }
  tresult getRoutingInfo(Steinberg::Vst::RoutingInfo&, Steinberg::Vst::RoutingInfo&) override {
    return Steinberg::kResultFalse;
  }
  tresult activateBus(Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection, Steinberg::int32,
                      Steinberg::TBool) override {
    return Steinberg::kResultOk;
  }
  tresult setActive(Steinberg::TBool) override { return Steinberg::kResultOk; }
  // Reads the whole state, at most `kMaxState` bytes.
  tresult setState(Steinberg::IBStream* stream) override {
    state.clear();
    char buffer[256];
    Steinberg::int32 read = 0;
    while (state.size() < kMaxState && stream->read(buffer, sizeof(buffer), &read) == Steinberg::kResultOk &&
           read > 0)
      state.append(buffer, static_cast<std::size_t>(read));
    return Steinberg::kResultOk;
  }
  tresult getState(Steinberg::IBStream* stream) override {
    Steinberg::int32 written = 0;
    return stream->write(state.data(), static_cast<Steinberg::int32>(state.size()), &written);
  }

  static constexpr std::size_t kMaxState = 1 << 20;
  std::string state;
};

}  // namespace OmberFuzz

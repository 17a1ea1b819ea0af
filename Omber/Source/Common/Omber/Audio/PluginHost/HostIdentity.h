#pragma once
// What hosting tells hosted plug-ins about their host: the vendor name and the
// product name (VST 2's audioMasterGetVendorString and
// audioMasterGetProductString, VST3's IHostApplication::getName). Settings of
// the system: a deliverable may set them once at start; until then they are
// "Omber" and "Quillon Player". Any thread may read them.

#include <string>

namespace Omber::Audio::PluginHost {

std::string GetHostVendorName();
std::string GetHostProductName();
// Empty or null texts keep the current value.
void SetHostIdentity(const char* vendorName, const char* productName);

}  // namespace Omber::Audio::PluginHost

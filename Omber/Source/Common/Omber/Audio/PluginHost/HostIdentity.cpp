/*
 * Keeps one vendor and product name pair for the process behind a mutex; the getters return copies
 * made under the lock, so a later change never alters a string that a caller already holds.
 */
#include <Omber/Audio/PluginHost/HostIdentity.h>

#include <mutex>

namespace Omber::Audio::PluginHost {
namespace {

struct Identity {
  std::mutex lock;
  std::string vendor = "Omber";
  std::string product = "Quillon Player";
};

Identity& TheIdentity() {
  // Never deleted, so calls from static destructors at exit still find it.
  static Identity* identity = new Identity;
  return *identity;
}

}  // namespace

std::string GetHostVendorName() {
  std::lock_guard guard(TheIdentity().lock);
  return TheIdentity().vendor;
}

std::string GetHostProductName() {
  std::lock_guard guard(TheIdentity().lock);
  return TheIdentity().product;
}

void SetHostIdentity(const char* vendorName, const char* productName) {
  std::lock_guard guard(TheIdentity().lock);
  if (vendorName && *vendorName) TheIdentity().vendor = vendorName;
  if (productName && *productName) TheIdentity().product = productName;
}

}  // namespace Omber::Audio::PluginHost

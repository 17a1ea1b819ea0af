// An AAX plug-in module for the host's tests: the AAX glue over the gain test
// filter, with the test factory installed when the module loads.

#include <Platform/SDK/AAX/AAX_Module.h>
#include <Plugins/AAX/tests/AAXTestHost.h>

namespace {

struct CInstallFactory {
  CInstallFactory() { OmberExt::AAXPlugin::Testing::CTestFactory::Install(); }
} installFactory;

}  // namespace

AAX_DEFINE_MODULE_ENTRIES()

#pragma once
// A fresh folder for one test, removed with everything in it afterwards: the
// platform's test folder (Platform/tests/support/TempFolder.h) under the name
// the framework's tests use.

#include <Platform/tests/support/TempFolder.h>

namespace Omber::System::Testing {

using CTempFolder = pf::testing::CTempFolder;

}  // namespace Omber::System::Testing

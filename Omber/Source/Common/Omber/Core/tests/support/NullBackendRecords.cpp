// Every framework test binary links this file (the test support library is
// linked whole): the null backend keeps the records that tests read.
#include <Platform/tests/support/NullBackendRecords.h>

#pragma once
// ApplicationUtils: where the plug-in keeps its data and settings.
//
// The data folder of an executable is named after its file name without
// extension followed by " data". It lies in Contents/Resources of the bundle
// when the executable lies in Contents/MacOS, beside the executable otherwise:
// .../X.component/Contents/MacOS/X.so has .../X.component/Contents/Resources/X data.
//
// The folders for a manufacturer and a product are base/manufacturer/product;
// an empty manufacturer leaves its level out. Each level is one folder name:
// "/" and "\" in it become "_", and a level of "." or ".." is left out, so that
// no name leads outside the base. Missing levels are created (0700); a failure
// to create is not reported and the path is returned all the same.
//
// Every function hands its result out as a new[] text through its last
// argument (the caller frees it), or null when the system gives no base folder.
// Thread safety: any thread. Every function may do file I/O.

namespace Omber::System::ApplicationUtils {

void GetDllApplicationDataPath(char*& path);
void GetExeApplicationDataPath(char*& path);
// The bundle's Contents/Resources followed by "<bundle name without extension> data".
void GetMacBundleApplicationDataPath(const char* bundlePath, char*& path);
void GetBundleApplicationDataPath(const char* bundlePath, char*& path);
// "<bundle name without extension> data" beside the bundle.
void GetWinBundleApplicationDataPath(const char* bundlePath, char*& path);

// In the user's preferences folder.
void GetUserApplicationDataPath(const char* manufacturer, const char* product, char*& path);
void GetUserExeApplicationDataPath(const char* manufacturer, char*& path);
void GetUserDllApplicationDataPath(const char* manufacturer, char*& path);
// In the user's documents folder.
void GetUserDocumentsFolderPath(const char* manufacturer, const char* product, char*& path);
void GetUserExeDocumentsFolderPath(const char* manufacturer, char*& path);
void GetUserDllDocumentsFolderPath(const char* manufacturer, char*& path);
// In the all-users preferences folder.
void GetAllUsersApplicationDataPath(const char* manufacturer, const char* product, char*& path);
void GetAllUsersExeApplicationDataPath(const char* manufacturer, char*& path);
void GetAllUsersDllApplicationDataPath(const char* manufacturer, char*& path);

}  // namespace Omber::System::ApplicationUtils

#pragma once
// NSPasteboard and NSPasteboardItem: named pasteboards that hold items, each
// item a list of typed entries whose data is stored at once or asked for
// lazily from a data provider the first time someone reads it.
//
// NSPasteboard (pasteboards live as long as the process):
//   +generalPasteboard               the clipboard (NSPasteboardNameGeneral)
//   +pasteboardWithName: (CFString)  the drag pasteboard (NSPasteboardNameDrag)
//                                    or a named one, made on first use
//   -name -changeCount
//   -clearContents                   -> the new change count
//   -declareTypes:owner: (CFArray of CF strings, id) clears and declares the
//                                    types; an owner that answers
//                                    pasteboard:provideDataForType: is asked
//                                    for data lazily -> the new change count
//   -addTypes:owner:                 adds the types missing from the first item
//   -types                           CF array of the types of every item, in
//                                    order, each once
//   -availableTypeFromArray:         the first of the given types present
//   -setData:forType: (CFData, CF string)   stores into the first item that has
//                                    the type, else adds it to the first item
//   -dataForType:                    CFData or nil
//   -setString:forType: -stringForType:     the same with UTF-8 texts (CF strings)
//   -writeObjects: (NSArray of NSPasteboardItem)  appends the items
//   -pasteboardItems                 NSArray of the items
// NSPasteboardItem:
//   -types -setData:forType: -dataForType: -setString:forType: -stringForType:
//   -setDataProvider:forTypes: (id, CF array)  the provider answers
//                                    pasteboard:item:provideDataForType: by
//                                    storing the data (into the item or its
//                                    pasteboard); it is retained by the item
//
// Objects returned (arrays, data, strings) are not retained for the caller:
// they stay valid until the pasteboard's contents change; retain them to keep
// them longer. The change count grows with every change of the contents,
// stores included, but not with data that a provider supplies on request.
//
// Thread safety: every call takes one process-wide recursive lock; providers
// and owners are called under it, on the reading thread.

#include <Platform/CoreFoundation/CFArray.h>
#include <Platform/CoreFoundation/CFData.h>
#include <Platform/CoreFoundation/CFString.h>
#include <Platform/Foundation/NSArray.h>
#include <Platform/Foundation/NSObject.h>

typedef struct objc_object NSPasteboard;
typedef struct objc_object NSPasteboardItem;

extern "C" {
// "Apple CFPasteboard general" and "Apple CFPasteboard drag".
extern const CFStringRef NSPasteboardNameGeneral;
extern const CFStringRef NSPasteboardNameDrag;
}

namespace pf::appkit {

Class PasteboardClass();
Class PasteboardItemClass();

// What the windowing backend adds to the general pasteboard: the desktop's
// clipboard. The null backend has none (the pasteboard stays in memory).
class IPasteboardBridge {
 public:
  virtual ~IPasteboardBridge() = default;
  // The general pasteboard's contents were changed by this process.
  virtual void Published(NSPasteboard* pasteboard) = 0;
  // Before the general pasteboard is read: the bridge may replace its
  // contents with what another application put on the desktop's clipboard.
  virtual void WillRead(NSPasteboard* pasteboard) = 0;
};

// Installs the bridge (null: none); the bridge must outlive its use. The
// bridge is called under the pasteboard lock and may read and write the
// pasteboard itself: those calls do not reach the bridge again.
void SetPasteboardBridge(IPasteboardBridge* bridge);

}  // namespace pf::appkit

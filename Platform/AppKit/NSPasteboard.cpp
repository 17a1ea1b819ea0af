/*
 * Builds the NSPasteboard and NSPasteboardItem classes at run time, with plain functions as their
 * methods and a C++ record hung on each object through one pointer-sized ivar. A board owns a list
 * of items, and an item owns typed entries whose data may be missing until a reader makes
 * ItemDataForType ask the provider. Stores end in ItemChanged, which passes to Changed when the
 * item is on a board; there caches are dropped, the count rises and the bridge hears of the
 * general board. Reads of the board go through ReadingBoard first, so that the bridge can bring in
 * newer contents.
 */
#include <Platform/AppKit/NSPasteboard.h>
#include <Platform/Foundation/FoundationClasses.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using pf::foundation::Add;

using pf::foundation::Sel;

using pf::foundation::Text;

// Recursive because public methods call each other (AvailableTypeFromArray calls Types) and
// because providers and the bridge, called with the lock held, come back through the same methods.
std::recursive_mutex& Lock() {
  static auto* lock = new std::recursive_mutex;  // used until the process ends
  return *lock;
}

// Not owned. Read and replaced only under Lock().
pf::appkit::IPasteboardBridge* gBridge = nullptr;
int gBridgeBusy = 0;  // the bridge's own reads and writes do not call it again

// One type of an item. With data null the type is only declared, and a read makes ItemDataForType
// turn to the item's provider.
struct Entry {
  std::string type;
  CFDataRef data = nullptr;      // retained
  CFStringRef string = nullptr;  // the data as text, made when asked for
};

// Drops the text together with the data, since the text was decoded from that data and would
// otherwise outlive it.
void ReleaseEntry(Entry& entry) {
  CFRelease(entry.data);
  CFRelease(entry.string);
  entry.data = nullptr;
  entry.string = nullptr;
}

// The record behind an NSPasteboardItem. The provider is released in ItemDealloc, not by the
// destructor, which frees only the entries and the cached array.
struct ItemData {
  std::vector<Entry> entries;
  id provider = nullptr;    // retained; asked for entries without data
  bool ownerStyle = false;  // the provider is a pasteboard owner
  // Null while the item is on no board. WriteObjects uses this to refuse an item that is already
  // on one, and ReleaseItems resets it.
  id pasteboard = nullptr;  // the pasteboard holding the item (not retained)
  CFArrayRef typesCache = nullptr;
  ~ItemData() {
    for (Entry& entry : entries) ReleaseEntry(entry);
    CFRelease(typesCache);
  }
};

// The record behind an NSPasteboard. Both caches are built by the first read after a change and
// dropped by ForgetCaches.
struct BoardData {
  std::string name;
  NSInteger changeCount = 0;
  std::vector<id> items;  // retained
  CFArrayRef typesCache = nullptr;
  NSArray* itemsCache = nullptr;
  int providing = 0;  // data supplied on request does not count as a change
};

// Byte offsets of the ivars holding the record pointers. They are set when the classes are
// registered, so no record can be reached before that.
ptrdiff_t gItemOffset = 0;
ptrdiff_t gBoardOffset = 0;

template <class T>
T& Data(id self, ptrdiff_t offset) {
  // The runtime hands out instances filled with zeros, so a null pointer means that the record was
  // never used. It is made here on first access, which is why neither class needs an init method.
  auto*& data = *reinterpret_cast<T**>(reinterpret_cast<char*>(self) + offset);
  if (!data) data = new T;
  return *data;
}
ItemData& Item(id self) {
  return Data<ItemData>(self, gItemOffset);
}
BoardData& Board(id self) {
  return Data<BoardData>(self, gBoardOffset);
}

// Returns an array that the caller owns. The array's callbacks retain the strings, so the
// references from creating them are given up here.
CFArrayRef MakeStringArray(const std::vector<std::string>& texts) {
  std::vector<const void*> strings;
  for (const std::string& text : texts)
    strings.push_back(CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8));
  CFArrayRef array =
      CFArrayCreate(nullptr, strings.data(), static_cast<CFIndex>(strings.size()), &kCFTypeArrayCallBacks);
  for (const void* string : strings) CFRelease(string);
  return array;
}

std::vector<std::string> StringsOf(CFArrayRef array) {
  std::vector<std::string> texts;
  for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
    texts.push_back(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i))));
  return texts;
}

// The arrays were handed to callers without a retain, so this is the moment at which those stop
// being valid.
void ForgetCaches(BoardData& board) {
  CFRelease(board.typesCache);
  board.typesCache = nullptr;
  objc::Send<void>(board.itemsCache, Sel("release"));
  board.itemsCache = nullptr;
}

// The contents of the pasteboard changed.
void Changed(id pasteboard) {
  BoardData& board = Board(pasteboard);
  ForgetCaches(board);
  // A provider is filling in data that was already announced. Readers need fresh caches, but the
  // contents count as the same, so neither the count nor the bridge is touched.
  if (board.providing > 0) return;
  ++board.changeCount;
  if (gBridge && gBridgeBusy == 0 && board.name == Text(NSPasteboardNameGeneral)) {
    // While this is above zero, reads and writes that the bridge makes from inside Published do
    // not reach it again, which would otherwise recurse.
    ++gBridgeBusy;
    gBridge->Published(pasteboard);
    --gBridgeBusy;
  }
}

void ItemChanged(id item) {
  ItemData& data = Item(item);
  CFRelease(data.typesCache);
  data.typesCache = nullptr;
  // An item not yet written to a board has nobody to tell.
  if (data.pasteboard) Changed(data.pasteboard);
}

// The pointer lasts only until entries grows, so look the entry up again after anything that may
// store a new type.
Entry* FindEntry(ItemData& data, const std::string& type) {
  for (Entry& entry : data.entries)
    if (entry.type == type) return &entry;
  return nullptr;
}

// Stores data under a type of the item (null data declares the type only).
void StoreInItem(id item, const std::string& type, CFDataRef data) {
  ItemData& itemData = Item(item);
  Entry* entry = FindEntry(itemData, type);
  if (!entry) {
    itemData.entries.push_back({type, nullptr});
    entry = &itemData.entries.back();
  }
  if (data) {
    // Retain before release: the caller may be storing the very object the entry already holds,
    // and releasing it first could free it.
    CFRetain(data);
    ReleaseEntry(*entry);
    entry->data = data;
  }
  ItemChanged(item);
}

// The item's data for a type, asking its provider when it has none yet.
CFDataRef ItemDataForType(id item, const std::string& type) {
  ItemData& data = Item(item);
  Entry* entry = FindEntry(data, type);
  if (!entry) return nullptr;
  // If the provider stores nothing, the entry stays without data and the next read asks again.
  if (!entry->data && data.provider) {
    // The provider may replace itself on the item during the call, which drops the item's
    // reference; this one keeps it alive until the call is over.
    id provider = objc::Send<id>(data.provider, Sel("retain"));
    // Remembered up front because the provider may clear the board, which resets data.pasteboard.
    // The count raised here must be lowered on the same board.
    id pasteboard = data.pasteboard;
    // A counter and not a flag, because a provider may read another lazy type while supplying this
    // one.
    if (pasteboard) ++Board(pasteboard).providing;
    CFStringRef typeString = CFStringCreateWithCString(nullptr, type.c_str(), kCFStringEncodingUTF8);
    // An owner set by declareTypes:owner: gets only the board and the type, while an item's own
    // provider is also given the item. Neither returns the data; both are expected to store it.
    if (data.ownerStyle) {
      if (objc::Send<BOOL, SEL>(provider, Sel("respondsToSelector:"), Sel("pasteboard:provideDataForType:")))
        objc::Send<void, id, CFStringRef>(provider, Sel("pasteboard:provideDataForType:"), pasteboard,
                                          typeString);
    } else if (objc::Send<BOOL, SEL>(provider, Sel("respondsToSelector:"),
                                     Sel("pasteboard:item:provideDataForType:"))) {
      objc::Send<void, id, id, CFStringRef>(provider, Sel("pasteboard:item:provideDataForType:"), pasteboard,
                                            item, typeString);
    }
    CFRelease(typeString);
    if (pasteboard) --Board(pasteboard).providing;
    objc::Send<void>(provider, Sel("release"));
    // The provider's store may have added entries and moved the vector, so the old pointer cannot
    // be used.
    entry = FindEntry(Item(item), type);
  }
  return entry ? entry->data : nullptr;
}

// ---- NSPasteboardItem ---------------------------------------------------------

CFArrayRef ItemTypes(id self, SEL) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  ItemData& data = Item(self);
  if (!data.typesCache) {
    std::vector<std::string> types;
    for (const Entry& entry : data.entries) types.push_back(entry.type);
    data.typesCache = MakeStringArray(types);
  }
  return data.typesCache;
}

BOOL ItemSetData(id self, SEL, CFDataRef data, CFStringRef type) {
  if (!data || !type) return NO;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  StoreInItem(self, Text(type), data);
  return YES;
}

CFDataRef ItemGetData(id self, SEL, CFStringRef type) {
  if (!type) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  return ItemDataForType(self, Text(type));
}

// Returns UTF-8 bytes without a terminating zero, in a data object the caller must release.
CFDataRef DataOfString(CFStringRef string) {
  const std::string text = Text(string);
  return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                      static_cast<CFIndex>(text.size()));
}

// The item's entry as text, kept with the entry.
CFStringRef ItemStringForType(id item, const std::string& type) {
  if (!ItemDataForType(item, type)) return nullptr;
  // ItemDataForType has just found data under this type, so the entry exists. It is looked up only
  // now because the provider may have moved the entries.
  Entry* entry = FindEntry(Item(item), type);
  if (!entry->string) {
    entry->string = CFStringCreateWithBytes(nullptr, CFDataGetBytePtr(entry->data),
                                            CFDataGetLength(entry->data), kCFStringEncodingUTF8, false);
  }
  return entry->string;
}

BOOL ItemSetString(id self, SEL, CFStringRef string, CFStringRef type) {
  if (!string || !type) return NO;
  CFDataRef data = DataOfString(string);
  // The store retains the data, so the reference from DataOfString is dropped afterwards.
  const BOOL done = ItemSetData(self, nullptr, data, type);
  CFRelease(data);
  return done;
}

CFStringRef ItemGetString(id self, SEL, CFStringRef type) {
  if (!type) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  return ItemStringForType(self, Text(type));
}

BOOL ItemSetDataProvider(id self, SEL, id provider, CFArrayRef types) {
  if (!provider || !types) return NO;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  ItemData& data = Item(self);
  // Retained before the old one is released, so that setting the same provider again cannot free
  // it.
  objc::Send<id>(provider, Sel("retain"));
  objc::Send<void>(data.provider, Sel("release"));
  data.provider = provider;
  data.ownerStyle = false;
  // Null data only declares the type: a type that already has data keeps it, and the provider is
  // not asked for it. Each type is a change of its own, so three types on an item already on a
  // board raise the count by 3.
  for (const std::string& type : StringsOf(types)) StoreInItem(self, type, nullptr);
  return YES;
}

void ItemDealloc(id self, SEL) {
  {
    // The lock covers only the teardown of the record and is given up before the object itself
    // goes.
    std::lock_guard<std::recursive_mutex> guard(Lock());
    ItemData* data = &Item(self);
    objc::Send<void>(data->provider, Sel("release"));
    delete data;
  }
  pf::foundation::DeallocSuper(self, pf::appkit::PasteboardItemClass());
}

// ---- NSPasteboard -------------------------------------------------------------

void ReadingBoard(id self) {
  // Not while a provider is supplying data: the bridge could then replace the contents from which
  // the pending read is being answered.
  if (gBridge && gBridgeBusy == 0 && Board(self).providing == 0 &&
      Board(self).name == Text(NSPasteboardNameGeneral)) {
    ++gBridgeBusy;
    gBridge->WillRead(self);
    --gBridgeBusy;
  }
}

// Empties the board but leaves the caches and the count to the caller: ClearContents calls Changed
// itself, and DeclareTypes gets there through AddTypesToFirstItem.
void ReleaseItems(id self) {
  BoardData& board = Board(self);
  std::vector<id> items;
  // Taken off the board first, so a provider told below that the board is finished already finds
  // it empty.
  items.swap(board.items);
  for (id item : items) {
    ItemData& data = Item(item);
    // An item that someone else still retains must not report its later changes to this board, and
    // may be written to a board again.
    data.pasteboard = nullptr;
    if (data.provider && !data.ownerStyle &&
        objc::Send<BOOL, SEL>(data.provider, Sel("respondsToSelector:"),
                              Sel("pasteboardFinishedWithDataProvider:")))
      objc::Send<void, id>(data.provider, Sel("pasteboardFinishedWithDataProvider:"), self);
    objc::Send<void>(item, Sel("release"));
  }
}

id NewItem() {
  return objc::Send<id>(pf::appkit::PasteboardItemClass(), Sel("new"));
}

// Stores and declarations need an item to go to, so an empty board gets one. Its reference from
// new becomes the board's own.
id FirstItem(id self) {
  BoardData& board = Board(self);
  if (board.items.empty()) {
    id item = NewItem();
    Item(item).pasteboard = self;
    board.items.push_back(item);
  }
  return board.items.front();
}

NSInteger ClearContents(id self, SEL) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  ReleaseItems(self);
  Changed(self);
  // Read again after Changed, since the bridge may have changed the board from inside Published.
  return Board(self).changeCount;
}

NSInteger ChangeCount(id self, SEL) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  ReadingBoard(self);
  return Board(self).changeCount;
}

CFStringRef Name(id self, SEL) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  // The strings are kept for good, one for each board, because callers get them without a retain.
  static auto* names = new std::map<id, CFStringRef>;
  CFStringRef& name = (*names)[self];
  if (!name) name = CFStringCreateWithCString(nullptr, Board(self).name.c_str(), kCFStringEncodingUTF8);
  return name;
}

void AddTypesToFirstItem(id self, CFArrayRef types, id owner) {
  id item = FirstItem(self);
  ItemData& data = Item(item);
  // An existing provider is kept, so a later addTypes:owner: with another owner adds types that
  // the first provider will be asked for.
  if (owner && !data.provider) {
    data.provider = objc::Send<id>(owner, Sel("retain"));
    data.ownerStyle = true;
  }
  for (const std::string& type : StringsOf(types))
    if (!FindEntry(data, type)) data.entries.push_back({type, nullptr});
  // Reports one change however many types were added, even none. With the count at 4,
  // declareTypes:owner: answers 5, and a setData:forType: after it makes it 6.
  ItemChanged(item);
}

NSInteger DeclareTypes(id self, SEL, CFArrayRef types, id owner) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  ReleaseItems(self);
  AddTypesToFirstItem(self, types, owner);
  return Board(self).changeCount;
}

NSInteger AddTypes(id self, SEL, CFArrayRef types, id owner) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  AddTypesToFirstItem(self, types, owner);
  return Board(self).changeCount;
}

CFArrayRef Types(id self, SEL) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  ReadingBoard(self);
  BoardData& board = Board(self);
  if (!board.typesCache) {
    std::vector<std::string> types;
    for (id item : board.items)
      for (const Entry& entry : Item(item).entries) {
        bool seen = false;
        // Keeps the first appearance of each type: items with types a, b and b, c give a, b, c.
        for (const std::string& type : types) seen = seen || type == entry.type;
        if (!seen) types.push_back(entry.type);
      }
    board.typesCache = MakeStringArray(types);
  }
  return board.typesCache;
}

CFStringRef AvailableTypeFromArray(id self, SEL, CFArrayRef wanted) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  CFArrayRef types = Types(self, nullptr);
  // The caller's order decides, not the board's: asking for x, y on a board that lists y, x
  // answers x. The string returned is the caller's own.
  for (CFIndex i = 0; i < CFArrayGetCount(wanted); ++i) {
    auto want = static_cast<CFStringRef>(CFArrayGetValueAtIndex(wanted, i));
    for (CFIndex j = 0; j < CFArrayGetCount(types); ++j)
      if (Text(want) == Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(types, j)))) return want;
  }
  return nullptr;
}

BOOL SetData(id self, SEL, CFDataRef data, CFStringRef type) {
  if (!data || !type) return NO;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  const std::string name = Text(type);
  for (id item : Board(self).items) {
    // A type that was only declared counts as present, so an owner answering a request fills the
    // entry that was declared.
    if (FindEntry(Item(item), name)) {
      StoreInItem(item, name, data);
      return YES;
    }
  }
  StoreInItem(FirstItem(self), name, data);
  return YES;
}

CFDataRef GetData(id self, SEL, CFStringRef type) {
  if (!type) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  ReadingBoard(self);
  const std::string name = Text(type);
  // Walks a copy, because the provider asked below may change the board's own list.
  const std::vector<id> items = Board(self).items;
  for (id item : items)
    if (FindEntry(Item(item), name)) return ItemDataForType(item, name);
  return nullptr;
}

BOOL SetString(id self, SEL, CFStringRef string, CFStringRef type) {
  if (!string || !type) return NO;
  CFDataRef data = DataOfString(string);
  const BOOL done = SetData(self, nullptr, data, type);
  CFRelease(data);
  return done;
}

CFStringRef GetString(id self, SEL, CFStringRef type) {
  if (!type) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  ReadingBoard(self);
  const std::string name = Text(type);
  const std::vector<id> items = Board(self).items;
  for (id item : items)
    if (FindEntry(Item(item), name)) return ItemStringForType(item, name);
  return nullptr;
}

BOOL WriteObjects(id self, SEL, NSArray* objects) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  const NSUInteger count = pf::foundation::ArrayCount(objects);
  if (count == 0) return NO;
  Class itemClass = pf::appkit::PasteboardItemClass();
  // Every object is checked before one is added, so a refused call leaves the board as it was. The
  // class test must come first, as Item() would read a foreign object's memory as an item record.
  for (NSUInteger i = 0; i < count; ++i) {
    id item = pf::foundation::ArrayObjectAt(objects, i);
    if (!objc::Send<BOOL, Class>(item, Sel("isKindOfClass:"), itemClass) || Item(item).pasteboard) return NO;
  }
  for (NSUInteger i = 0; i < count; ++i) {
    id item = objc::Send<id>(pf::foundation::ArrayObjectAt(objects, i), Sel("retain"));
    Item(item).pasteboard = self;
    Board(self).items.push_back(item);
  }
  // One change for the whole call: writing three items raises the count by 1.
  Changed(self);
  return YES;
}

NSArray* PasteboardItems(id self, SEL) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  ReadingBoard(self);
  BoardData& board = Board(self);
  if (!board.itemsCache) board.itemsCache = pf::foundation::NewArray(board.items.data(), board.items.size());
  return board.itemsCache;
}

// Stands in for retain and autorelease, and Ignore for release: boards are never freed, whatever
// their callers count.
id KeepSelf(id self, SEL) {
  return self;
}
void Ignore(id, SEL) {}

id PasteboardNamed(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  static auto* boards = new std::map<std::string, id>;  // live as long as the process
  // A new name gets a null slot that is filled below, so asking again for the same name answers
  // the same object.
  id& board = (*boards)[name];
  if (!board) {
    board = class_createInstance(pf::appkit::PasteboardClass(), 0);
    Board(board).name = name;
  }
  return board;
}

id GeneralPasteboard(id, SEL) {
  return PasteboardNamed(Text(NSPasteboardNameGeneral));
}

id PasteboardWithName(id, SEL, CFStringRef name) {
  return name ? PasteboardNamed(Text(name)) : GeneralPasteboard(nullptr, nullptr);
}

}  // namespace

extern "C" {
const CFStringRef NSPasteboardNameGeneral = CFSTR("Apple CFPasteboard general");
const CFStringRef NSPasteboardNameDrag = CFSTR("Apple CFPasteboard drag");
}

namespace pf::appkit {

Class PasteboardItemClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSPasteboardItem", 0);
    // Ivars can be added only before the class is registered. The 3 is the alignment as a power of
    // two, that is 8 bytes.
    class_addIvar(c, "pf_itemData", sizeof(void*), 3, "^v");
    Add(c, "types", ItemTypes, "@@:");
    Add(c, "setData:forType:", ItemSetData, "c@:@@");
    Add(c, "dataForType:", ItemGetData, "@@:@");
    Add(c, "setString:forType:", ItemSetString, "c@:@@");
    Add(c, "stringForType:", ItemGetString, "@@:@");
    Add(c, "setDataProvider:forTypes:", ItemSetDataProvider, "c@:@@");
    Add(c, "dealloc", ItemDealloc, "v@:");
    objc_registerClassPair(c);
    // Read after registration, when the instance layout is final.
    gItemOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_itemData"));
    return c;
  }();
  return cls;
}

Class PasteboardClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSPasteboard", 0);
    class_addIvar(c, "pf_boardData", sizeof(void*), 3, "^v");
    Add(c, "name", Name, "@@:");
    Add(c, "changeCount", ChangeCount, "q@:");
    Add(c, "clearContents", ClearContents, "q@:");
    Add(c, "declareTypes:owner:", DeclareTypes, "q@:@@");
    Add(c, "addTypes:owner:", AddTypes, "q@:@@");
    Add(c, "types", Types, "@@:");
    Add(c, "availableTypeFromArray:", AvailableTypeFromArray, "@@:@");
    Add(c, "setData:forType:", SetData, "c@:@@");
    Add(c, "dataForType:", GetData, "@@:@");
    Add(c, "setString:forType:", SetString, "c@:@@");
    Add(c, "stringForType:", GetString, "@@:@");
    Add(c, "writeObjects:", WriteObjects, "c@:@");
    Add(c, "pasteboardItems", PasteboardItems, "@@:");
    Add(c, "retain", KeepSelf, "@@:");
    Add(c, "release", Ignore, "v@:");
    Add(c, "autorelease", KeepSelf, "@@:");
    // Class methods are instance methods of the metaclass, so these two are added there.
    Class meta = object_getClass(reinterpret_cast<id>(c));
    Add(meta, "generalPasteboard", GeneralPasteboard, "@@:");
    Add(meta, "pasteboardWithName:", PasteboardWithName, "@@:@");
    objc_registerClassPair(c);
    gBoardOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_boardData"));
    return c;
  }();
  return cls;
}

void SetPasteboardBridge(IPasteboardBridge* bridge) {
  // The lock keeps the bridge from being swapped while another thread is inside a call to it.
  // Contents already on the board are not published to the new one.
  std::lock_guard<std::recursive_mutex> guard(Lock());
  gBridge = bridge;
}

}  // namespace pf::appkit

namespace {

// Found by name from load time, like the other AppKit classes.
const bool gPasteboardRegistered =
    (objc_getClass("NSObject") ? (pf::foundation::NSArrayClass(), pf::appkit::PasteboardItemClass(),
                                  pf::appkit::PasteboardClass(), void())
                               : void(),
     true);

}  // namespace

/*
 * These tests cover property lists in XML and the data, number, array and dictionary types they
 * are built from. The round-trip tests build objects, write them to XML, read that back and
 * compare by content; others feed hand-written text to the reader. Ownership matters throughout:
 * what a Create call returns is released by the test, while values fetched from a container still
 * belong to it.
 */
#include <Platform/CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The length comes from the string, not from a terminator, so the tests can also pass binary
// content with zero bytes inside.
CFDataRef Text(const std::string& text) {
  return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                      static_cast<CFIndex>(text.size()));
}

}  // namespace

TEST(CFPropertyList, XmlRoundTripKeepsEveryType) {
  CFMutableDictionaryRef dict =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  // Too large for 32 bits, so a writer or reader that narrowed the value would be caught.
  const int64_t big = -1234567890123;
  // 0.1 has no exact binary form, so the exact comparison below holds only if enough digits are
  // written.
  const double real = 0.1;
  const UInt8 bytes[] = {0, 1, 2, 250, 255};
  CFNumberRef integer = CFNumberCreate(nullptr, kCFNumberSInt64Type, &big);
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberFloat64Type, &real);
  CFDataRef data = CFDataCreate(nullptr, bytes, sizeof bytes);
  // "<" and "&" are markup in XML and must be escaped on writing and restored on reading.
  CFStringRef text = CFStringCreateWithCString(nullptr, "a < b & c", kCFStringEncodingUTF8);
  const void* items[] = {text, kCFBooleanTrue};
  CFArrayRef array = CFArrayCreate(nullptr, items, 2, &kCFTypeArrayCallBacks);
  CFDictionarySetValue(dict, CFSTR("integer"), integer);
  CFDictionarySetValue(dict, CFSTR("real"), number);
  CFDictionarySetValue(dict, CFSTR("data"), data);
  CFDictionarySetValue(dict, CFSTR("array"), array);
  CFDictionarySetValue(dict, CFSTR("integer"), number);  // replaces
  CFDictionarySetValue(dict, CFSTR("integer"), integer);
  // Six calls set four distinct keys, so replacing a value must not add an entry.
  EXPECT_EQ(CFDictionaryGetCount(dict), 4);
  CFDataRef xml = CFPropertyListCreateData(nullptr, dict, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
  ASSERT_NE(xml, nullptr);
  // Starts as a different format, so the check below proves that the reader stored its own answer.
  CFPropertyListFormat format = kCFPropertyListOpenStepFormat;
  CFPropertyListRef read = CFPropertyListCreateWithData(nullptr, xml, 0, &format, nullptr);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(format, kCFPropertyListXMLFormat_v1_0);
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(static_cast<CFDictionaryRef>(read), CFSTR("integer")), integer));
  double readReal = 0;
  CFNumberGetValue(
      static_cast<CFNumberRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(read), CFSTR("real"))),
      kCFNumberFloat64Type, &readReal);
  EXPECT_EQ(readReal, 0.1);
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(static_cast<CFDictionaryRef>(read), CFSTR("data")), data));
  const auto readArray =
      static_cast<CFArrayRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(read), CFSTR("array")));
  ASSERT_EQ(CFArrayGetCount(readArray), 2);
  EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(readArray, 0), text));
  // Booleans are shared objects, so the pointer itself must match; the string before it was made
  // anew by the reader and is compared by content.
  EXPECT_EQ(CFArrayGetValueAtIndex(readArray, 1), kCFBooleanTrue);
  // The values looked up in `read` are not in this list, because they belong to that dictionary
  // and go with it.
  for (CFTypeRef object :
       {static_cast<CFTypeRef>(dict), static_cast<CFTypeRef>(integer), static_cast<CFTypeRef>(number),
        static_cast<CFTypeRef>(data), static_cast<CFTypeRef>(text), static_cast<CFTypeRef>(array),
        static_cast<CFTypeRef>(xml), read})
    CFRelease(object);
}

TEST(CFPropertyList, EveryKeyAndStringComesBackExactly) {
  // XML parsers turn a bare "\r" or "\r\n" into "\n", whitespace-only text is easily dropped or
  // trimmed, and a vertical tab is not a legal XML 1.0 character. Each of these needs special care
  // to survive.
  const char* const texts[] = {"line\r\nnext\rend", "\r", " ", "\t\n ", "  padded  ", "a\vb", "<&>"};
  for (const char* text : texts) {
    CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    // The same text serves as key and value, so both paths through the writer and reader are
    // tested.
    CFDictionarySetValue(dict, string, string);
    CFDataRef xml = CFPropertyListCreateData(nullptr, dict, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    ASSERT_NE(xml, nullptr);
    CFPropertyListRef read = CFPropertyListCreateWithData(nullptr, xml, 0, nullptr, nullptr);
    ASSERT_NE(read, nullptr) << text;
    EXPECT_TRUE(CFEqual(read, dict)) << text;
    for (CFTypeRef object :
         {static_cast<CFTypeRef>(string), static_cast<CFTypeRef>(dict), static_cast<CFTypeRef>(xml), read})
      CFRelease(object);
  }
}

TEST(CFPropertyList, DamagedTextIsRefused) {
  // Each entry breaks one thing: no content, an unclosed element, a key without a value, a stray
  // letter after digits, characters outside base64, and a wrong root element.
  const char* bad[] = {"",
                       "<plist>",
                       "<plist><dict><key>a</key></dict></plist>",
                       "<plist><integer>12x</integer></plist>",
                       "<plist><data>@@</data></plist>",
                       "<root/>"};
  for (const char* text : bad) {
    CFDataRef data = Text(text);
    EXPECT_EQ(CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr), nullptr) << text;
    CFRelease(data);
  }
}

// Base64 packs 3 bytes into 4 digits, so the length modulo 3 decides the padding: 0 and 3 need
// none, 1 and 4 need "==", 2 and 5 need "=".
TEST(CFPropertyList, DataOfEveryPaddingAndSpacedDigitsComeBackByteForByte) {
  // Lengths of each padding (none, "==", "="), and one large enough to hold
  // every byte value many times.
  for (const size_t length :
       {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{3 << 20}}) {
    std::string bytes(length, '\0');
    // 7 is odd, so any 256 bytes in one block take every value once. `i / 256` shifts each block
    // by one (byte 0 is 0, byte 256 is 1), so a lost or swapped block would show up.
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    CFDataRef data = Text(bytes);
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(dict, CFSTR("d"), data);
    CFDataRef xml = CFPropertyListCreateData(nullptr, dict, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    ASSERT_NE(xml, nullptr);
    const std::string text(reinterpret_cast<const char*>(CFDataGetBytePtr(xml)),
                           static_cast<size_t>(CFDataGetLength(xml)));
    // The closing tag and its newline are 9 characters; finding them at the very end shows that
    // the output was neither cut short nor followed by spare bytes.
    EXPECT_EQ(text.substr(text.size() - 9), "</plist>\n") << "written whole, at its size";
    CFPropertyListRef read = CFPropertyListCreateWithData(nullptr, xml, 0, nullptr, nullptr);
    ASSERT_NE(read, nullptr) << length;
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(static_cast<CFDictionaryRef>(read), CFSTR("d")), data))
        << length;
    for (CFTypeRef object :
         {static_cast<CFTypeRef>(data), static_cast<CFTypeRef>(dict), static_cast<CFTypeRef>(xml), read})
      CFRelease(object);
  }
  // Digits spread over lines and tabs, as other writers wrap them.
  CFDataRef spaced = Text("<plist><data>\n\tAAE C\r\n+v8=\n</data></plist>");
  CFPropertyListRef read = CFPropertyListCreateWithData(nullptr, spaced, 0, nullptr, nullptr);
  ASSERT_NE(read, nullptr);
  // Without the white space the digits are "AAEC+v8=": "AAEC" gives 0, 1, 2 and "+v8=" gives 250,
  // 255. The root element is the data itself, so `read` is cast directly.
  const UInt8 expected[] = {0, 1, 2, 250, 255};
  ASSERT_EQ(CFDataGetLength(static_cast<CFDataRef>(read)), 5);
  EXPECT_EQ(std::memcmp(CFDataGetBytePtr(static_cast<CFDataRef>(read)), expected, 5), 0);
  CFRelease(read);
  CFRelease(spaced);
}

TEST(CFData, WithoutACopyHoldsTheCallersBytesAndFreesThemOnlyWhenTold) {
  static const UInt8 kept[] = {'a', 'b', 'c'};
  // kCFAllocatorNull as the deallocator means the bytes are never freed, so the caller must keep
  // them alive as long as the object.
  CFDataRef borrowed = CFDataCreateWithBytesNoCopy(nullptr, kept, 3, kCFAllocatorNull);
  ASSERT_NE(borrowed, nullptr);
  EXPECT_EQ(CFDataGetBytePtr(borrowed), kept) << "the bytes themselves, not a copy";
  EXPECT_EQ(CFDataGetLength(borrowed), 3);
  CFDataRef copy = CFDataCreate(nullptr, kept, 3);
  EXPECT_TRUE(CFEqual(borrowed, copy));
  // Equality and hash follow the content, not how the bytes are held; equal objects with different
  // hashes would be lost as dictionary keys.
  EXPECT_EQ(CFHash(borrowed), CFHash(copy));
  CFRelease(copy);
  CFRelease(borrowed);  // a static block: freeing it would crash
  EXPECT_EQ(kept[0], 'a');

  // Any other deallocator hands the block to free() with the object (the
  // sanitized build reports a leak or a wrong free otherwise).
  auto* owned = static_cast<UInt8*>(std::malloc(4));
  std::memcpy(owned, "wxyz", 4);
  // The block must come from malloc, since it ends in free(). After the release `owned` dangles
  // and must not be read.
  CFDataRef adopted = CFDataCreateWithBytesNoCopy(nullptr, owned, 4, kCFAllocatorDefault);
  EXPECT_EQ(CFDataGetBytePtr(adopted), owned);
  CFRelease(adopted);
  // A null block with a positive length and a negative length are both refused.
  EXPECT_EQ(CFDataCreateWithBytesNoCopy(nullptr, nullptr, 1, kCFAllocatorNull), nullptr);
  EXPECT_EQ(CFDataCreateWithBytesNoCopy(nullptr, kept, -1, kCFAllocatorNull), nullptr);
}

TEST(CFNumber, ConversionsReportLoss) {
  const double half = 2.5;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberDoubleType, &half);
  int32_t whole = 0;
  EXPECT_FALSE(CFNumberGetValue(number, kCFNumberSInt32Type, &whole));
  // A lossy conversion returns false yet still stores the truncated value, so 2.5 leaves 2.
  EXPECT_EQ(whole, 2);
  CFRelease(number);
  const int64_t large = 1LL << 40;
  number = CFNumberCreate(nullptr, kCFNumberSInt64Type, &large);
  // 2^40 does not fit in 32 bits. Only the returned flag is checked here, not what was stored.
  EXPECT_FALSE(CFNumberGetValue(number, kCFNumberSInt32Type, &whole));
  double wide = 0;
  // A double holds 2^40 exactly, so nothing is lost and the call reports success.
  EXPECT_TRUE(CFNumberGetValue(number, kCFNumberDoubleType, &wide));
  EXPECT_EQ(wide, 1099511627776.0);
  CFRelease(number);
}

TEST(CFArray, ArraysWithoutCallbacksHoldPlainPointers) {
  int values[3] = {1, 2, 3};
  // With null callbacks the elements are opaque pointers. These point to plain ints on the stack,
  // which would be corrupted or crash if treated as counted objects.
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 3, nullptr);
  // The loop variable must be a reference; a copy would put the address of a short-lived variable
  // into the array.
  for (int& value : values) CFArrayAppendValue(array, &value);
  ASSERT_EQ(CFArrayGetCount(array), 3);
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 2), &values[2]);
  CFRelease(array);  // must not release the ints
  // The same for a fixed array: neither retained on creation nor released.
  const void* pointers[] = {&values[0], &values[1]};
  CFArrayRef fixed = CFArrayCreate(nullptr, pointers, 2, nullptr);
  ASSERT_EQ(CFArrayGetCount(fixed), 2);
  EXPECT_EQ(CFArrayGetValueAtIndex(fixed, 1), &values[1]);
  CFRelease(fixed);
  EXPECT_EQ(values[0], 1);
  CFStringRef text = CFStringCreateWithCString(nullptr, "kept", kCFStringEncodingUTF8);
  CFMutableArrayRef retaining = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  CFArrayAppendValue(retaining, text);
  // One reference is the test's own from creation, the other belongs to the array; releasing the
  // array must bring the count back to 1.
  EXPECT_EQ(CFGetRetainCount(text), 2);
  CFRelease(retaining);
  EXPECT_EQ(CFGetRetainCount(text), 1);
  const void* texts[] = {text};
  CFArrayRef retainingFixed = CFArrayCreate(nullptr, texts, 1, &kCFTypeArrayCallBacks);
  EXPECT_EQ(CFGetRetainCount(text), 2);
  CFRelease(retainingFixed);
  EXPECT_EQ(CFGetRetainCount(text), 1);
  CFRelease(text);
}

// A dictionary finds its keys by their hash: a property list of many keys from outside reads in
// time linear in its keys, and every lookup still finds an equal key, whatever its type, after
// the values are replaced and keys removed.
TEST(CFDictionary, ManyKeysReadInLinearTimeAndEqualKeysAreFound) {
  constexpr int kKeys = 200000;
  std::string text = "<plist><dict>";
  for (int i = 0; i < kKeys; ++i)
    text += "<key>k" + std::to_string(i) + "</key><integer>" + std::to_string(i) + "</integer>";
  // k7 appears a second time, after all the others. The count must therefore stay at kKeys, and
  // the later value must win.
  text += "<key>k7</key><integer>-7</integer></dict></plist>";
  CFDataRef data = Text(text);
  const auto start = std::chrono::steady_clock::now();
  // The cast is needed because the reader returns a pointer to const. The test goes on to change
  // this dictionary, so it depends on the reader handing back a mutable one even with options of
  // 0.
  auto dict = static_cast<CFMutableDictionaryRef>(
      const_cast<void*>(CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr)));
  // Only the reading is timed; building the text happens before the clock starts.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The source is released before the dictionary is used, so the dictionary must not point into
  // it.
  CFRelease(data);
  ASSERT_NE(dict, nullptr);
  // Quadratic lookups take minutes here; linear ones a fraction of a second (seconds sanitized).
  EXPECT_LT(seconds, 20.0);
  EXPECT_EQ(CFDictionaryGetCount(dict), kKeys);
  // A new key object is made for each lookup, so a match can come only from hash and equality,
  // never from the same pointer. The value stays valid after the key is released because the
  // dictionary owns it. "none" stands for a missing key or a value that is not convertible without
  // loss.
  const auto valueOf = [dict](const char* name) {
    CFStringRef key = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    const void* value = CFDictionaryGetValue(dict, key);
    CFRelease(key);
    long long number = 0;
    if (value == nullptr ||
        !CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberLongLongType, &number))
      return std::string("none");
    return std::to_string(number);
  };
  EXPECT_EQ(valueOf("k0"), "0");
  EXPECT_EQ(valueOf("k7"), "-7");  // a repeated key replaces the value, keeps its place
  EXPECT_EQ(valueOf("k199999"), "199999");
  EXPECT_EQ(valueOf("k200000"), "none");

  // Keys of every type are found by an equal key made apart; removing one moves the others
  // without losing them.
  const UInt8 bytes[] = {1, 2, 3};
  const long long number = 42;
  // `keys` and `equal` hold the same contents in separate objects. The third pair is never
  // inserted, because "k0" is already there from the list that was read.
  CFTypeRef keys[] = {CFDataCreate(nullptr, bytes, 3),
                      CFNumberCreate(nullptr, kCFNumberLongLongType, &number),
                      CFStringCreateWithCString(nullptr, "k0", kCFStringEncodingUTF8)};
  CFTypeRef equal[] = {CFDataCreate(nullptr, bytes, 3),
                       CFNumberCreate(nullptr, kCFNumberLongLongType, &number),
                       CFStringCreateWithCString(nullptr, "k0", kCFStringEncodingUTF8)};
  CFDictionarySetValue(dict, keys[0], kCFBooleanTrue);
  CFDictionarySetValue(dict, keys[1], kCFBooleanFalse);
  EXPECT_EQ(CFDictionaryGetValue(dict, equal[0]), kCFBooleanTrue);
  EXPECT_EQ(CFDictionaryGetValue(dict, equal[1]), kCFBooleanFalse);
  // "k0" was the first entry read, so its removal affects the position of every later one. The
  // checks on k1, k199999 and the data key probe the start, the far end and the newly added part.
  CFDictionaryRemoveValue(dict, equal[2]);
  EXPECT_FALSE(CFDictionaryContainsKey(dict, keys[2]));
  EXPECT_EQ(valueOf("k1"), "1");
  EXPECT_EQ(valueOf("k199999"), "199999");
  EXPECT_EQ(CFDictionaryGetValue(dict, equal[0]), kCFBooleanTrue);
  // 200000 keys read, two added and one removed make 200001.
  EXPECT_EQ(CFDictionaryGetCount(dict), kKeys + 1);
  // The dictionary holds its own references to the keys inserted, so the test can drop its own
  // before releasing it.
  for (CFTypeRef key : keys) CFRelease(key);
  for (CFTypeRef key : equal) CFRelease(key);
  CFRelease(dict);
}

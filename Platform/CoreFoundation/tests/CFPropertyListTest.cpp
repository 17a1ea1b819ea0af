#include <Platform/CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

CFDataRef Text(const std::string& text) {
  return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                      static_cast<CFIndex>(text.size()));
}

}  // namespace

TEST(CFPropertyList, XmlRoundTripKeepsEveryType) {
  CFMutableDictionaryRef dict =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  const int64_t big = -1234567890123;
  const double real = 0.1;
  const UInt8 bytes[] = {0, 1, 2, 250, 255};
  CFNumberRef integer = CFNumberCreate(nullptr, kCFNumberSInt64Type, &big);
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberFloat64Type, &real);
  CFDataRef data = CFDataCreate(nullptr, bytes, sizeof bytes);
  CFStringRef text = CFStringCreateWithCString(nullptr, "a < b & c", kCFStringEncodingUTF8);
  const void* items[] = {text, kCFBooleanTrue};
  CFArrayRef array = CFArrayCreate(nullptr, items, 2, &kCFTypeArrayCallBacks);
  CFDictionarySetValue(dict, CFSTR("integer"), integer);
  CFDictionarySetValue(dict, CFSTR("real"), number);
  CFDictionarySetValue(dict, CFSTR("data"), data);
  CFDictionarySetValue(dict, CFSTR("array"), array);
  CFDictionarySetValue(dict, CFSTR("integer"), number);  // replaces
  CFDictionarySetValue(dict, CFSTR("integer"), integer);
  EXPECT_EQ(CFDictionaryGetCount(dict), 4);
  CFDataRef xml = CFPropertyListCreateData(nullptr, dict, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
  ASSERT_NE(xml, nullptr);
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
  EXPECT_EQ(CFArrayGetValueAtIndex(readArray, 1), kCFBooleanTrue);
  for (CFTypeRef object :
       {static_cast<CFTypeRef>(dict), static_cast<CFTypeRef>(integer), static_cast<CFTypeRef>(number),
        static_cast<CFTypeRef>(data), static_cast<CFTypeRef>(text), static_cast<CFTypeRef>(array),
        static_cast<CFTypeRef>(xml), read})
    CFRelease(object);
}

TEST(CFPropertyList, EveryKeyAndStringComesBackExactly) {
  const char* const texts[] = {"line\r\nnext\rend", "\r", " ", "\t\n ", "  padded  ", "a\vb", "<&>"};
  for (const char* text : texts) {
    CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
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

TEST(CFNumber, ConversionsReportLoss) {
  const double half = 2.5;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberDoubleType, &half);
  int32_t whole = 0;
  EXPECT_FALSE(CFNumberGetValue(number, kCFNumberSInt32Type, &whole));
  EXPECT_EQ(whole, 2);
  CFRelease(number);
  const int64_t large = 1LL << 40;
  number = CFNumberCreate(nullptr, kCFNumberSInt64Type, &large);
  EXPECT_FALSE(CFNumberGetValue(number, kCFNumberSInt32Type, &whole));
  double wide = 0;
  EXPECT_TRUE(CFNumberGetValue(number, kCFNumberDoubleType, &wide));
  EXPECT_EQ(wide, 1099511627776.0);
  CFRelease(number);
}

TEST(CFArray, ArraysWithoutCallbacksHoldPlainPointers) {
  int values[3] = {1, 2, 3};
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 3, nullptr);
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

#include <Omber/CoreUtilities/TextDecode.h>

#include <climits>
#include <cstring>
#include <string>

namespace Omber::CoreUtilities::TextDecode {

namespace {

const char kPadding = '=';

// -1 for a byte outside the alphabet (bytes of 0x80 and above included).
int Base16Value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int Base32Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= '2' && c <= '7') return c - '2' + 26;
  return -1;
}

int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

struct CNamedEntity {
  const char* text;
  size_t length;
  char value;
};

const CNamedEntity kNamedEntities[] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

// Reads the digits of a numeric reference from `p` up to its ';'. The value
// is kept modulo 2^32, which leaves its low byte (all that is kept of it)
// exact however many digits there are.
const char* ReadNumber(const char* p, unsigned base, char& c) {
  unsigned value = 0;
  for (; *p != ';'; ++p) {
    int digit = -1;
    if (base == 16)
      digit = Base16Value(static_cast<unsigned char>(*p));
    else if (*p >= '0' && *p <= '9')
      digit = *p - '0';
    if (digit < 0) return nullptr;  // also the end of the text: no ';'
    value = value * base + unsigned(digit);
  }
  c = char(value & 0xFF);
  return p + 1;
}

// Decodes one group of four Base64 characters into up to three bytes and
// returns their count, or -1 when the group is not valid ('=' only as the
// last character, or the last two).
int DecodeBase64Group(const char* g, unsigned char* out) {
  int values[4];
  int dataChars = 4;
  if (g[3] == kPadding) dataChars = g[2] == kPadding ? 2 : 3;
  for (int k = 0; k < 4; ++k) {
    if (k >= dataChars) break;
    values[k] = Base64Value(static_cast<unsigned char>(g[k]));
    if (values[k] < 0) return -1;
  }
  const unsigned bits = (unsigned(values[0]) << 18) | (unsigned(values[1]) << 12) |
                        (dataChars > 2 ? unsigned(values[2]) << 6 : 0u) |
                        (dataChars > 3 ? unsigned(values[3]) : 0u);
  const int bytes = dataChars - 1;
  if (out) {
    out[0] = static_cast<unsigned char>(bits >> 16);
    if (bytes > 1) out[1] = static_cast<unsigned char>(bits >> 8);
    if (bytes > 2) out[2] = static_cast<unsigned char>(bits);
  }
  return bytes;
}

// The decoded length of a whole Base64 text, or -1 when a group is invalid.
long long CheckBase64(const char* text, size_t n) {
  long long total = 0;
  for (size_t i = 0; i < n; i += 4) {
    const int bytes = DecodeBase64Group(text + i, nullptr);
    if (bytes < 0) return -1;
    total += bytes;
  }
  return total;
}

// Decodes one group of eight Base32 characters; -1 when it is not valid.
int DecodeBase32Group(const unsigned char* g, unsigned char* out) {
  int dataChars = 8;
  while (dataChars > 0 && g[dataChars - 1] == kPadding) --dataChars;
  if (dataChars < 2) return -1;
  unsigned long long bits = 0;
  for (int k = 0; k < 8; ++k) {
    int value = 0;
    if (k < dataChars) {
      value = Base32Value(g[k]);
      if (value < 0) return -1;
    }
    bits = (bits << 5) | unsigned(value);
  }
  // A group loses one byte for padding at its 8th character, one more at its
  // 6th, its 5th and its 3rd.
  int bytes = 5;
  for (int position : {7, 5, 4, 2})
    if (position >= dataChars) --bytes;
  for (int k = 0; k < bytes; ++k) out[k] = static_cast<unsigned char>(bits >> (32 - 8 * k));
  return bytes;
}

}  // namespace

const char* GetChar(const char* p, char& c, int& count) {
  if (*p != '&') {
    c = *p;
    count = 1;
    return p + 1;
  }
  return GetEntity(p, c, count);
}

const char* GetEntity(const char* p, char& c, int& count) {
  if (p[1] == '#' && p[2] != 0) {
    const char* end = p[2] == 'x' ? ReadNumber(p + 3, 16, c) : ReadNumber(p + 2, 10, c);
    if (!end) return nullptr;
    count = 1;
    return end;
  }
  for (const CNamedEntity& entity : kNamedEntities) {
    if (strncmp(p, entity.text, entity.length) == 0) {
      c = entity.value;
      count = 1;
      return p + entity.length;
    }
  }
  c = '&';
  count = 1;
  return p + 1;
}

char* XmlDecode(const char* text) {
  if (!text || !*text) return nullptr;
  std::string out;
  for (const char* p = text; *p;) {
    if (*p != '&') {
      out += *p++;
      continue;
    }
    char c = 0;
    int count = 0;
    const char* next = GetEntity(p, c, count);
    if (!next) break;
    out.append(size_t(count), c);
    p = next;
  }
  char* result = new char[out.size() + 1];
  memcpy(result, out.data(), out.size());
  result[out.size()] = 0;
  return result;
}

unsigned long Base16DecodeGetLength(unsigned long n) {
  return n % 2 ? 0 : n / 2;
}

unsigned long Base16Decode(void* out, const void* text, unsigned long n) {
  if (!out || !text || n == 0 || n % 2) return 0;
  const unsigned char* in = static_cast<const unsigned char*>(text);
  for (unsigned long i = 0; i < n; ++i)
    if (Base16Value(in[i]) < 0) return 0;
  unsigned char* o = static_cast<unsigned char*>(out);
  for (unsigned long i = 0; i < n; i += 2)
    *o++ = static_cast<unsigned char>(Base16Value(in[i]) << 4 | Base16Value(in[i + 1]));
  return n / 2;
}

unsigned long Base32DecodeGetMaxLength(unsigned long n) {
  return (n + 7) / 8 * 5;
}

unsigned long Base32Decode(void* out, const void* text, unsigned long n) {
  if (!out || !text || n == 0) return 0;
  const unsigned char* in = static_cast<const unsigned char*>(text);
  // Every group is checked before anything is written.
  unsigned char scratch[5];
  unsigned char group[8];
  for (int pass = 0; pass < 2; ++pass) {
    unsigned char* o = static_cast<unsigned char*>(out);
    for (unsigned long i = 0; i < n; i += 8) {
      // A short last group is read as if completed with '='.
      for (unsigned long k = 0; k < 8; ++k) group[k] = i + k < n ? in[i + k] : kPadding;
      const int bytes = DecodeBase32Group(group, pass == 0 ? scratch : o);
      if (bytes < 0) return 0;
      o += bytes;
    }
    if (pass == 1) return static_cast<unsigned long>(o - static_cast<unsigned char*>(out));
  }
  return 0;
}

unsigned long Base64DecodeGetLength(const void* text, unsigned long n) {
  if (!text || n == 0 || n % 4) return 0;
  const char* in = static_cast<const char*>(text);
  unsigned long length = 0;
  for (unsigned long i = 0; i < n; i += 4) {
    length += 3;
    if (in[i + 3] == kPadding) {
      --length;
      if (in[i + 2] == kPadding) --length;
    }
  }
  return length;
}

unsigned long Base64Decode(void* out, const char* text) {
  if (!out || !text) return 0;
  const size_t n = strlen(text);
  if (n == 0 || n % 4) return 0;
  if (CheckBase64(text, n) < 0) return 0;
  unsigned char* o = static_cast<unsigned char*>(out);
  for (size_t i = 0; i < n; i += 4) o += DecodeBase64Group(text + i, o);
  return static_cast<unsigned long>(o - static_cast<unsigned char*>(out));
}

unsigned char* Base64Decode(const char* text, unsigned long& length) {
  length = 0;
  if (!text) return nullptr;
  const size_t n = strlen(text);
  if (n % 4) return nullptr;
  const long long decoded = CheckBase64(text, n);
  if (decoded < 0) return nullptr;
  unsigned char* buffer = new unsigned char[size_t(decoded)];
  if (n) Base64Decode(buffer, text);
  length = static_cast<unsigned long>(decoded);
  return buffer;
}

unsigned char* Base64Decode(const char* text, int& length) {
  length = 0;
  unsigned long decoded = 0;
  unsigned char* buffer = Base64Decode(text, decoded);
  if (buffer && decoded > static_cast<unsigned long>(INT_MAX)) {
    delete[] buffer;
    return nullptr;
  }
  length = static_cast<int>(decoded);
  return buffer;
}

}  // namespace Omber::CoreUtilities::TextDecode

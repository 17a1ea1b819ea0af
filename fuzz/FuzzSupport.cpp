/*
 * Supplies fuzz targets and seed writers with their common ground: typed values taken from and put
 * into bytes, scratch files, and the storing and comparing of in-memory objects. The Put functions
 * write what CInput takes, so both sides must change together. Helpers that cannot do their work
 * abort through Check, while unreadable input is reported by a return value or read as zeros.
 * Comparison recurses: SameContent pairs names and hands each value to SameBuffer, which returns
 * to SameContent for nested objects. The scratch folder is one per process and shared by the home
 * folders and the files.
 */
#include "FuzzSupport.h"

#include <Omber/Serialization/DataBuffer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace OmberFuzz {

using Omber::Serialization::CDataBuffer;
using Omber::Serialization::CMemDataObject;
using Omber::Serialization::IDeSerialize;
using Omber::Serialization::IReadDataStream;

std::string XmlText(Omber::Serialization::CXmlDataObject const& document) {
  char* text = nullptr;
  // Printing and the null test come first, because building a std::string from a null pointer is
  // undefined.
  Check(document.SaveToString(text) && text, "a document prints");
  std::unique_ptr<char[]> owned(text);
  return text;
}

namespace {

struct CScratchFolder {
  CScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "omber-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X in place with a unique ending, so it needs a writable buffer, and
    // the path is taken only afterwards.
    Check(mkdtemp(pattern.data()) != nullptr, "a scratch folder is made");
    path = pattern;
  }
  ~CScratchFolder() {
    // The overload with an error code does not report through an exception, which would end the
    // process if it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

CScratchFolder const& Scratch() {
  // A local static is built once, on the first call, even with several threads. Its destructor
  // runs at a normal exit; abort skips it.
  static CScratchFolder const folder;
  return folder;
}

}  // namespace

// Call it before the code under test reads these variables and before other threads start, as
// setenv may not run alongside getenv. The final 1 replaces values already set.
void UseScratchHome() {
  std::filesystem::path const home = Scratch().path / "home";
  std::filesystem::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
}

std::string ScratchFile(char const* name, uint8_t const* data, size_t size) {
  std::filesystem::path const path = Scratch().path / name;
  // The name may contain subfolders; they are created here. Reusing a name replaces the earlier
  // file.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<char const*>(data), std::streamsize(size));
  // Closing flushes the buffer, so a late write error reaches the check below and a reader finds
  // the whole content.
  file.close();
  Check(static_cast<bool>(file), "a scratch file is written");
  return path.string();
}

void Check(bool condition, char const* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

uint8_t CInput::TakeByte() {
  // At the end nothing moves and 0 comes back; the larger takes build on this, so a cut-off number
  // gets zeros for its missing high bytes.
  if (size_ == 0) return 0;
  --size_;
  return *data_++;
}

int CInput::TakeInt() {
  unsigned value = 0;
  // Low byte first on every machine: 01 02 00 00 gives 1 + 2 * 256 = 513.
  for (int i = 0; i < 4; ++i) value |= unsigned(TakeByte()) << (8 * i);
  int result = 0;
  std::memcpy(&result, &value, sizeof result);
  return result;
}

double CInput::TakeDouble() {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= uint64_t(TakeByte()) << (8 * i);
  double value = 0;
  // Copying bits lets any pattern through, so inputs can produce NaN, infinities and subnormal
  // numbers.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string CInput::TakeText(size_t limit) {
  std::string text;
  // When the limit stops the loop, a following zero byte is not consumed: "abc", 0 with limit 3
  // gives "abc", and the next take starts at the zero.
  while (size_ > 0 && text.size() < limit) {
    char const c = char(TakeByte());
    if (c == 0) break;
    text += c;
  }
  return text;
}

Bytes CInput::TakeRest() {
  Bytes rest(data_, data_ + size_);
  data_ += size_;
  size_ = 0;
  return rest;
}

void PutByte(Bytes& out, uint8_t value) {
  out.push_back(value);
}

void PutInt(Bytes& out, int value) {
  unsigned bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(bits >> (8 * i)));
}

void PutDouble(Bytes& out, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(bits >> (8 * i)));
}

void PutText(Bytes& out, std::string const& text) {
  out.insert(out.end(), text.begin(), text.end());
  // The zero is what TakeText stops at, so a text with a zero byte inside would read back
  // shortened.
  out.push_back(0);
}

Bytes ByteForm(CMemDataObject const& object) {
  Bytes bytes(object.ComputeContentSizeInBytes());
  unsigned long size = 0;
  Check(object.WriteContentToBytes(bytes.data(), size), "an object that was read writes its byte form");
  // Guards the agreement between computing and writing; the buffer was allocated from the computed
  // size.
  Check(size == bytes.size(), "the byte form has the computed size");
  return bytes;
}

bool ReadByteForm(uint8_t const* data, size_t size, CMemDataObject& object) {
  unsigned long available = size;
  return object.ReadContentFromBytes(data, available);
}

namespace {

// Hands out the in-memory object a buffer reads its nested value from.
class CNestedObject : public virtual IDeSerialize {
 public:
  bool DeSerializeFrom(IReadDataStream const& stream) override {
    // Keeps a borrowed pointer, valid while the buffer holds its nested object; null if the stream
    // is of another kind.
    object = dynamic_cast<CMemDataObject const*>(&stream);
    return true;
  }
  CMemDataObject const* object = nullptr;
};

template <class T>
bool SameReal(CDataBuffer const& a, CDataBuffer const& b) {
  T x = 0, y = 0;
  bool const readA = a.GetValue(x);
  bool const readB = b.GetValue(y);
  if (readA != readB) return false;
  // When neither side holds a readable real, equal block sizes count as the same.
  if (!readA) return a.GetSize() == b.GetSize();
  if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
  return std::memcmp(&x, &y, sizeof x) == 0;
}

bool SameBuffer(CDataBuffer const& a, CDataBuffer const& b) {
  if (a.GetValueType() != b.GetValueType()) return false;
  switch (a.GetValueType()) {
    case CDataBuffer::kObject: {
      CNestedObject x, y;
      a.GetValue(x);
      b.GetValue(y);
      CMemDataObject const empty;
      return SameContent(x.object ? *x.object : empty, y.object ? *y.object : empty);
    }
    case CDataBuffer::kNone:
      // Bytes a None value may carry in a byte form are no value.
      return true;
    case CDataBuffer::kBool: {
      // Any byte other than 0 is true.
      bool x = false, y = false;
      bool const readA = a.GetValue(x);
      return readA == b.GetValue(y) && (readA ? x == y : a.GetSize() == b.GetSize());
    }
    case CDataBuffer::kString: {
      // A text ends at its first zero byte, whatever the block holds after it.
      char* x = nullptr;
      char* y = nullptr;
      a.GetValue(x);
      b.GetValue(y);
      std::unique_ptr<char[]> ownedX(x), ownedY(y);
      // Two missing texts match, but a missing text and an empty one do not.
      return (!x && !y) || (x && y && std::strcmp(x, y) == 0);
    }
    case CDataBuffer::kFloat32:
      return SameReal<float>(a, b);
    case CDataBuffer::kFloat64:
      return SameReal<double>(a, b);
    default: {
      Bytes x(a.ComputeContentSize()), y(b.ComputeContentSize());
      unsigned long size = 0;
      a.WriteContentToBytes(x.data(), size);
      b.WriteContentToBytes(y.data(), size);
      return x == y;
    }
  }
}

}  // namespace

bool SameContent(CMemDataObject const& a, CMemDataObject const& b) {
  std::vector<char const*> const names = a.GetSortedNames();
  std::vector<char const*> const others = b.GetSortedNames();
  if (names.size() != others.size()) return false;
  // Sorted names make the order of insertion irrelevant, so equal objects agree position by
  // position, and one name then fetches both buffers.
  for (size_t i = 0; i < names.size(); ++i) {
    if (std::strcmp(names[i], others[i]) != 0) return false;
    if (!SameBuffer(*a.GetDataBuffer(names[i]), *b.GetDataBuffer(names[i]))) return false;
  }
  return true;
}

}  // namespace OmberFuzz

#include <Omber/DataModel/Objects/ProductInfo.h>

#include <cstring>

namespace Omber::DataModel::Objects {

namespace {
char* CopyOrNull(const char* text) {
  if (text == nullptr) return nullptr;
  std::size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}
}  // namespace

CProductInfo::CProductInfo(const char* manufacturerName, const char* name, const char* version,
                           const char* copyright, const char* comment)
    : CObjectInfo(name, comment),
      manufacturerName_(manufacturerName == nullptr ? "" : manufacturerName),
      version_(CopyOrNull(version)),
      copyright_(CopyOrNull(copyright)) {}

CProductInfo::CProductInfo(const CProductInfo& other) : CObjectInfo(other) {
  SetInfo(other);
}

CProductInfo::CProductInfo(const IConstProductInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)),
      manufacturerName_(other.GetManufacturerName()),
      version_(CopyOrNull(other.GetVersion())),
      copyright_(CopyOrNull(other.GetCopyright())),
      shortName_(other.GetShortName()) {}

CProductInfo::~CProductInfo() {
  delete[] version_;
  delete[] copyright_;
}

const char* CProductInfo::GetShortName() const {
  return shortName_.IsEmpty() ? GetName() : shortName_.GetChar();
}

bool CProductInfo::StoreIfChanged(Core::CCharString& held, const char* text) {
  if (text == nullptr) text = "";
  if (std::strcmp(held.GetChar(), text) == 0) return false;
  held.Copy(text);
  return true;
}

void CProductInfo::Replace(char*& held, const char* text) {
  char* copy = CopyOrNull(text);  // before freeing: the text may be the held one
  delete[] held;
  held = copy;
}

void CProductInfo::SetManufacturerName(const char* name) {
  if (StoreIfChanged(manufacturerName_, name)) _NotifyInfoChanged();
}

void CProductInfo::SetShortName(const char* name) {
  if (StoreIfChanged(shortName_, name)) _NotifyInfoChanged();
}

void CProductInfo::SetVersion(const char* version) {
  Replace(version_, version);
  _NotifyInfoChanged();
}

void CProductInfo::SetCopyright(const char* copyright) {
  Replace(copyright_, copyright);
  _NotifyInfoChanged();
}

void CProductInfo::SetInfo(const CProductInfo& other) {
  if (&other == this) return;
  _SetObjectInfo(other);
  SetComment(other.GetComment());
  SetCopyright(other.GetCopyright());
  SetName(other.GetName());
  SetShortName(other.GetShortName());
  SetVersion(other.GetVersion());
  SetManufacturerName(other.GetManufacturerName());
  _NotifyInfoChanged();
}

CProductInfo& CProductInfo::operator=(const CProductInfo& other) {
  SetInfo(other);
  return *this;
}

}  // namespace Omber::DataModel::Objects

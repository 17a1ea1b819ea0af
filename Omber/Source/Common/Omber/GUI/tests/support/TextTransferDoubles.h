#pragma once
// Test doubles for drags and clipboards that carry one text: a provider that
// offers it under the string type, a receiver that takes it.

#include <Omber/Containers/ConstValueIteratorCArrayAdapter.h>
#include <Omber/GUI/DragDrop.h>
#include <Omber/System/ClipboardSystemTypes.h>

#include <string>
#include <utility>

namespace Omber::GUI::Testing {

class CTextProvider : public virtual IClipboardDataProvider {
 public:
  explicit CTextProvider(std::string text) : text_(std::move(text)) {}
  TypesIterator* BuildTypesIterator() const override {
    return new Containers::TConstValueIteratorCArrayAdapter<char const*>(&type_, 1);
  }
  bool SaveDataForType(System::IClipboard& clipboard, char const*) const override {
    return System::ClipboardSystemTypes::WriteString(clipboard, text_.c_str());
  }

 private:
  std::string text_;
  char const* type_ = System::ClipboardSystemTypes::GetStringClipboardFormat();
};

// `text` is what the last load read.
class CTextReceiver : public virtual IClipboardDataReceiver {
 public:
  TypesIterator* BuildTypesIterator() const override {
    return new Containers::TConstValueIteratorCArrayAdapter<char const*>(&type_, 1);
  }
  bool IsCompatible(System::IClipboard& clipboard) const override { return clipboard.IsTypeAvailable(type_); }
  bool LoadData(System::IClipboard& clipboard) override {
    char* read = nullptr;
    if (!System::ClipboardSystemTypes::ReadString(clipboard, read) || !read) return false;
    text = read;
    delete[] read;
    return true;
  }
  std::string text;

 private:
  char const* type_ = System::ClipboardSystemTypes::GetStringClipboardFormat();
};

}  // namespace Omber::GUI::Testing

/*
 * Loads and saves a custom property through file loaders and savers that its metadata builds by
 * item name. The name is formed from the file's lower-cased extension, with an "ANY" item as the
 * fallback. The fake loaders return values that carry their path, and metadata and savers write to
 * one shared log, so a test can see which names were asked for and which value went where. The
 * fixture starts without metadata, so Give has to run before a load or save can succeed.
 */
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/CustomPropertyFileLoader.h>
#include <Omber/DataModel/Objects/DynamicPropertyValueLoader.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Omber::DataModel::Objects {
namespace {

using CoreUtilities::CharUtils::Equals;

// A value that remembers the file it came from.
class CPathValue : public virtual IDynamicPropertyValue {
 public:
  explicit CPathValue(std::string path) : path(std::move(path)) {}
  // The void pointer is the address of a CPathValue, so callers must cast it back to exactly that
  // type. The interface is a virtual base and may lie at another address.
  void* CastTo(const char* id) override {
    return CoreUtilities::CharUtils::Equals(id, GetType()) ? this : nullptr;
  }
  const void* CastTo(const char* id) const override {
    return CoreUtilities::CharUtils::Equals(id, GetType()) ? this : nullptr;
  }
  IDynamicPropertyValue* Clone() const override { return new CPathValue(path); }
  bool Equals(const IDynamicPropertyValue& other) const override {
    // CastTo gives null for a value of another type, so comparing across types yields false rather
    // than reading a path that isn't there.
    auto* value = static_cast<const CPathValue*>(other.CastTo(GetType()));
    return value != nullptr && value->path == path;
  }
  const char* GetType() const override { return "{CPathValue}"; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
  std::string path;
};

// A value of another type, such as the empty one, gives a fixed text, so tests can compare strings
// without checking the type first.
std::string PathOf(const IDynamicPropertyValue& value) {
  auto* path = static_cast<const CPathValue*>(value.CastTo("{CPathValue}"));
  return path != nullptr ? path->path : "(other value)";
}

// What the value loaders and savers of one test saw.
struct Log {
  std::vector<std::string> asked;  // item names the metadata was asked for
  std::vector<std::string> saved;  // "<item>:<value path>:<file path>"
  // Read at each load, so a test may set it after Give has installed the metadata.
  bool loaderGivesNull = false;
};

class CValueLoader : public IDynamicPropertyValueLoader {
 public:
  explicit CValueLoader(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  IDynamicPropertyValue* LoadFromFile(const char* path) const override {
    return log_->loaderGivesNull ? nullptr : new CPathValue(path);
  }

 private:
  std::shared_ptr<Log> log_;
};

class CValueSaver : public IDynamicPropertyValueSaver {
 public:
  // The item name is taken along because SaveToFile receives just the value and the path, and the
  // log entry must also show which item served the save.
  CValueSaver(std::shared_ptr<Log> log, std::string item) : log_(std::move(log)), item_(std::move(item)) {}
  bool SaveToFile(const IDynamicPropertyValue& value, const char* path) override {
    log_->saved.push_back(item_ + ":" + PathOf(value) + ":" + path);
    return true;
  }

 private:
  std::shared_ptr<Log> log_;
  std::string item_;
};

// Metadata that answers the listed item names with value loaders and savers and logs every name it
// is asked for. Clones share the log.
class CItemsMetadata : public Runtime::IClonableNamedObjectsFactory {
 public:
  CItemsMetadata(std::shared_ptr<Log> log, std::set<std::string> items)
      : log_(std::move(log)), items_(std::move(items)) {}
  void* BuildObjectWithType(const char* name, const char* interfaceId,
                            System::IThreadInvoker*) const override {
    // Logged before the lookup, so refused names appear too and the order of the fallback becomes
    // visible.
    log_->asked.push_back(name);
    if (items_.count(name) == 0) return nullptr;
    // Each object is converted to the requested interface before it turns into a void pointer; the
    // caller can recover it only by casting back to that same interface.
    if (Equals(interfaceId, Runtime::TTypeInfo<IDynamicPropertyValueLoader>::id))
      return static_cast<IDynamicPropertyValueLoader*>(new CValueLoader(log_));
    if (Equals(interfaceId, Runtime::TTypeInfo<IDynamicPropertyValueSaver>::id))
      return static_cast<IDynamicPropertyValueSaver*>(new CValueSaver(log_, name));
    return nullptr;
  }
  bool DestroyObjectWithType(void*, const char*) const override { return false; }
  Containers::IConstValueIterator<const char*>* BuildIdsConstIterator() const override { return nullptr; }
  IClonableNamedObjectsFactory* Clone() const override { return new CItemsMetadata(*this); }

 private:
  std::shared_ptr<Log> log_;
  std::set<std::string> items_;
};

// Records what the loader hands to the initialiser, and what the property held at that moment.
struct RecordingInit : ICustomPropertyInit {
  // Both arguments are kept by reference, so the vector and the property must outlive this object.
  RecordingInit(std::vector<std::string>& calls, const ICaptureCustomProperty& property)
      : calls(calls), property(property) {}
  void ConnectTo(const IConstCustomPropertyInfo& info) override {
    // Addresses are compared, so being connected to a copy of the info would be recorded as
    // "connect elsewhere".
    calls.push_back(&info == &property.GetInfo() ? "connect" : "connect elsewhere");
  }
  void Execute(IDynamicPropertyValue* value) override {
    // The property is read during the call, so the entry reveals whether the new value was already
    // set. A null value is legal here and is recorded as "null".
    calls.push_back("init " + (value != nullptr ? PathOf(*value) : std::string("null")) + " over " +
                    PathOf(property.GetValue()));
  }
  std::vector<std::string>& calls;
  const ICaptureCustomProperty& property;
};

struct CustomPropertyFileLoader : ::testing::Test {
  void Give(std::set<std::string> items) {
    // This object is gone when Give returns. Later requests still reach the test because the log
    // is held by shared pointer and passed on to clones.
    CItemsMetadata metadata(log, std::move(items));
    property.GetWritableInfo().SetMetadata(&metadata);
  }
  std::shared_ptr<Log> log = std::make_shared<Log>();
  CCaptureCustomProperty property;
};

TEST_F(CustomPropertyFileLoader, TheItemIsChosenByTheFileNamesExtension) {
  struct Case {
    const char* path;
    std::set<std::string> items;
    std::vector<std::string> asked;
    bool loaded;
  };
  // Only the part after the last dot counts: "x.tar.gz" asks for "gz_file_loader" and, once
  // refused, for "ANY_file_loader". "Patch.ABC" is lower-cased and served at once, so the fallback
  // is not asked. Without an extension nothing is asked, not even the fallback. In
  // "/some/folder.d/file" the dot belongs to a folder; "d/file_file_loader" is on offer there to
  // expose a search that ignores the slash.
  const std::vector<Case> cases = {
      {"presets/Patch.ABC", {"abc_file_loader", "ANY_file_loader"}, {"abc_file_loader"}, true},
      {"x.tar.gz", {"ANY_file_loader"}, {"gz_file_loader", "ANY_file_loader"}, true},
      {"sound.bin", {"wav_file_loader"}, {"bin_file_loader", "ANY_file_loader"}, false},
      {"no_extension", {"ANY_file_loader"}, {}, false},
      {"ends_with_a_dot.", {"ANY_file_loader"}, {}, false},
      {"/some/folder.d/file", {"ANY_file_loader", "d/file_file_loader"}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Give(c.items);
    // The property and the log live on across the cases, so both are reset; otherwise a failing
    // case would show the path loaded by the one before it.
    property.SetValue(CEmptyDynamicPropertyValue());
    log->asked.clear();
    CCustomPropertyFileLoader loader(property, nullptr);
    EXPECT_EQ(loader.LoadFile(c.path), c.loaded);
    EXPECT_EQ(log->asked, c.asked);
    EXPECT_EQ(PathOf(property.GetValue()), c.loaded ? c.path : "(other value)");
  }
}

TEST_F(CustomPropertyFileLoader, WithoutMetadataNothingLoadsOrSaves) {
  CCustomPropertyFileLoader loader(property, nullptr);
  CCustomPropertyFileSaver saver(property);
  EXPECT_FALSE(loader.LoadFile("a.abc"));
  EXPECT_FALSE(saver.SaveFile("a.abc"));
}

TEST_F(CustomPropertyFileLoader, TheInitialiserPreparesTheValueBeforeItIsSet) {
  Give({"abc_file_loader"});
  property.SetValue(CPathValue("old"));
  std::vector<std::string> calls;
  CCustomPropertyFileLoader loader(property, new RecordingInit(calls, property));
  EXPECT_TRUE(loader.LoadFile("new.abc"));
  // The order matters: the initialiser is connected first, then sees the new value while the
  // property still holds "old"; the property changes only after that.
  EXPECT_EQ(calls, (std::vector<std::string>{"connect", "init new.abc over old"}));
  EXPECT_EQ(PathOf(property.GetValue()), "new.abc");
}

TEST_F(CustomPropertyFileLoader, ALoaderWithoutValueLeavesThePropertyAlone) {
  Give({"abc_file_loader"});
  log->loaderGivesNull = true;
  property.SetValue(CPathValue("old"));
  std::vector<std::string> calls;
  CCustomPropertyFileLoader loader(property, new RecordingInit(calls, property));
  EXPECT_FALSE(loader.LoadFile("missing.abc"));
  // The initialiser runs even when the loader returns nothing, so an implementation has to accept
  // null.
  EXPECT_EQ(calls, (std::vector<std::string>{"connect", "init null over old"}));
  EXPECT_EQ(PathOf(property.GetValue()), "old");
}

TEST_F(CustomPropertyFileLoader, AnAnySaverServesEveryExtension) {
  Give({"ANY_file_saver"});
  property.SetValue(CPathValue("current"));
  CCustomPropertyFileSaver saver(property);
  EXPECT_TRUE(saver.SaveFile("one.xml"));
  EXPECT_TRUE(saver.SaveFile("two.Bank"));
  // Each save starts again with the specific item before falling back. "Bank" is lower-cased for
  // the item name, while the path reaches the saver unchanged as "two.Bank".
  EXPECT_EQ(log->asked, (std::vector<std::string>{"xml_file_saver", "ANY_file_saver", "bank_file_saver",
                                                  "ANY_file_saver"}));
  EXPECT_EQ(log->saved,
            (std::vector<std::string>{"ANY_file_saver:current:one.xml", "ANY_file_saver:current:two.Bank"}));
}

}  // namespace
}  // namespace Omber::DataModel::Objects

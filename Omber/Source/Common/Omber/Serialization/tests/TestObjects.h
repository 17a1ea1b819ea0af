// Small serialisable objects shared by the serialization tests: two shapes of a
// registered interface (rebuilt through the factory registry) and a settings
// object with one value of every kind and a nested part.
#pragma once

#include <Omber/Runtime/TypeInfo.h>
#include <Omber/Serialization/DataStream.h>

#include <string>
#include <vector>

namespace Omber::Serialization::Testing {

class ITestShape : public virtual ITypeSerializable {
 public:
  virtual ITestShape* Clone() const = 0;
  virtual double GetSize() const = 0;
};

class CCircle : public ITestShape {
 public:
  CCircle() = default;
  explicit CCircle(double r) : radius(r) {}
  char const* GetType() const override;
  bool SerializeTo(IWriteDataStream& stream) const override {
    return stream.WriteAttribute("radius", radius);
  }
  bool DeSerializeFrom(IReadDataStream const& stream) override {
    return stream.ReadAttribute("radius", radius) || stream.IsIncremental();
  }
  ITestShape* Clone() const override { return new CCircle(*this); }
  double GetSize() const override { return radius; }

  double radius = 0;
};

class CSquare : public ITestShape {
 public:
  CSquare() = default;
  explicit CSquare(int s) : side(s) {}
  char const* GetType() const override;
  bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteAttribute("side", side); }
  bool DeSerializeFrom(IReadDataStream const& stream) override {
    return stream.ReadAttribute("side", side) || stream.IsIncremental();
  }
  ITestShape* Clone() const override { return new CSquare(*this); }
  double GetSize() const override { return side; }

  int side = 0;
};

// Reads keep the current value of a missing attribute only in an incremental
// stream; a full stream missing one fails.
class CSettings : public virtual ISerializable {
 public:
  struct CPart : public virtual ISerializable {
    int count = 0;
    bool SerializeTo(IWriteDataStream& stream) const override {
      return stream.WriteAttribute("count", count);
    }
    bool DeSerializeFrom(IReadDataStream const& stream) override {
      return stream.ReadAttribute("count", count) || stream.IsIncremental();
    }
  };

  bool SerializeTo(IWriteDataStream& stream) const override;
  bool DeSerializeFrom(IReadDataStream const& stream) override;

  double gain = 0;
  bool enabled = false;
  std::string title;
  std::vector<unsigned char> blob;
  CPart curve;
  // How many reads ran, and whether the last one was incremental.
  int reads = 0;
  bool lastReadIncremental = false;
};

// Presents a stream, and every nested stream reached through it, as
// incremental, so that tests can read any stored form as an update.
class CIncrementalView : public virtual IReadDataStream {
 public:
  explicit CIncrementalView(IReadDataStream const& inner) : inner_(inner) {}

  bool IsIncremental() const override { return true; }
  bool ReadAttribute(char const* n, bool& v) const override { return inner_.ReadAttribute(n, v); }
  bool ReadAttribute(char const* n, int& v) const override { return inner_.ReadAttribute(n, v); }
  bool ReadAttribute(char const* n, long long& v) const override { return inner_.ReadAttribute(n, v); }
  bool ReadAttribute(char const* n, float& v) const override { return inner_.ReadAttribute(n, v); }
  bool ReadAttribute(char const* n, double& v) const override { return inner_.ReadAttribute(n, v); }
  bool ReadAttribute(char const* n, char*& v) const override { return inner_.ReadAttribute(n, v); }
  bool ReadAttribute(char const* n, unsigned char*& d, int& s) const override {
    return inner_.ReadAttribute(n, d, s);
  }
  bool ReadAttribute(char const* n, unsigned char*& d, unsigned long& s) const override {
    return inner_.ReadAttribute(n, d, s);
  }
  bool ReadAttribute(char const* n, IDeSerialize& object) const override {
    struct CWrap : public virtual IDeSerialize {
      IDeSerialize& target;
      explicit CWrap(IDeSerialize& t) : target(t) {}
      bool DeSerializeFrom(IReadDataStream const& stream) override {
        return target.DeSerializeFrom(CIncrementalView(stream));
      }
    } wrap(object);
    return inner_.ReadAttribute(n, wrap);
  }
  bool ReadBinaryAttribute(char const* n, unsigned char* b, unsigned long& s) const override {
    return inner_.ReadBinaryAttribute(n, b, s);
  }
  Containers::IConstNamedAttributes const* GetReadMetadata() const override {
    return inner_.GetReadMetadata();
  }

 private:
  IReadDataStream const& inner_;
};

}  // namespace Omber::Serialization::Testing

OMBER_DECLARE_TYPE_INFO(Omber::Serialization::Testing::ITestShape);
OMBER_DECLARE_TYPE_INFO(Omber::Serialization::Testing::CCircle);
OMBER_DECLARE_TYPE_INFO(Omber::Serialization::Testing::CSquare);

#pragma once
// A dirty flag, without event: its holder sets it on a change and clears it
// once the change is saved or shown. A new flag is clean; copies copy it.
//
// Thread safety: one thread at a time. Real-time safe.

namespace Omber::Core {

class IDirty {
 public:
  virtual bool IsDirty() const = 0;
  virtual void UnDirty() = 0;
  virtual void SetDirty() = 0;
  virtual ~IDirty() = default;
};

class CDirty : public IDirty {
 public:
  bool IsDirty() const override { return dirty_; }
  void UnDirty() override { dirty_ = false; }
  void SetDirty() override { dirty_ = true; }

 private:
  bool dirty_ = false;
};

}  // namespace Omber::Core

/*
 * Handles forward their image queries to one counted record, so size and depth come from the image
 * it holds, and a shared copy is a new handle on the same record.
 */
#include <Omber/Graphics/GraphicsOSUtils.h>
#include <Omber/Graphics/Image.h>

namespace Omber::Graphics {

CImage::CImage(CGImage* image) : record_(new ImageRecord(image)) {}

CImage::CImage(ImageRecord& record) : record_(&record) {
  // Pairs with the one Release in the destructor; the constructor from an image adds no reference.
  record.AddRef();
}

CImage::~CImage() {
  record_->Release();
}

CGImage* CImage::GetOSRef() const {
  return record_->reference;
}

CGImage* CImage::GetOSRef() {
  return record_->reference;
}

Core::C2DSize CImage::GetSize() const {
  return GraphicsOSUtils::GetImageSize(record_->reference);
}

int CImage::GetBitDepth() const {
  return GraphicsOSUtils::GetImageBitDepth(record_->reference);
}

ISharedImage* CSharedImage::GetSharedCopy() const {
  return new CSharedImage(*record_);
}

ISharedImage* CSharedImage::GetSharedCopy() {
  return new CSharedImage(*record_);
}

int CSharedImage::GetRefCount() const {
  return record_->GetCount();
}

}  // namespace Omber::Graphics

#pragma once
// What views draw with: NSGraphicsContext over a Core Graphics context, cached
// bitmaps (NSBitmapImageRep) and images made of them (NSImage), and the
// tracking areas through which views follow the mouse (NSTrackingArea).
//
// NSGraphicsContext:
//   +currentContext +setCurrentContext: +saveGraphicsState +restoreGraphicsState
//   +graphicsContextWithGraphicsPort:flipped: (autoreleased)
//   -graphicsPort -CGContext -isFlipped -saveGraphicsState -restoreGraphicsState
// NSBitmapImageRep (32-bit premultiplied ARGB, made by
// -[NSView bitmapImageRepForCachingDisplayInRect:]):
//   -pixelsWide -pixelsHigh -bytesPerRow -bitmapData -size -setSize: -CGImage
//   -pfContext (the bitmap context holding the pixels)
// NSImage:
//   -initWithSize: -size -setSize: -addRepresentation: (retained)
//   -drawAtPoint:fromRect:operation:fraction: -drawInRect:fromRect:operation:fraction:
//     draw the first representation into the current graphics context, whole
//     (the source rectangle is ignored), upright in flipped contexts too; a
//     fraction of 0 draws nothing, other fractions draw opaque.
// NSTrackingArea:
//   -initWithRect:options:owner:userInfo: -rect -options -owner (not retained)
//   -userInfo
//
// Thread safety: main thread only.

#include <Platform/CoreGraphics/CGContext.h>
#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Foundation/NSObject.h>

typedef struct objc_object NSGraphicsContext;
typedef struct objc_object NSBitmapImageRep;
typedef struct objc_object NSImage;
typedef struct objc_object NSTrackingArea;

typedef NSUInteger NSTrackingAreaOptions;
enum : NSTrackingAreaOptions {
  NSTrackingMouseEnteredAndExited = 0x01,
  NSTrackingMouseMoved = 0x02,
  NSTrackingCursorUpdate = 0x04,
  NSTrackingActiveWhenFirstResponder = 0x10,
  NSTrackingActiveInKeyWindow = 0x20,
  NSTrackingActiveInActiveApp = 0x40,
  NSTrackingActiveAlways = 0x80,
  NSTrackingAssumeInside = 0x100,
  NSTrackingInVisibleRect = 0x200,
  NSTrackingEnabledDuringMouseDrag = 0x400,
};

typedef NSUInteger NSCompositingOperation;
enum : NSCompositingOperation {
  NSCompositingOperationCopy = 1,
  NSCompositingOperationSourceOver = 2,
};

namespace pf::appkit {

Class GraphicsContextClass();
Class BitmapImageRepClass();
Class ImageClass();
Class TrackingAreaClass();

// A new bitmap rep (retain count 1) of `pixelsWide` x `pixelsHigh` pixels,
// cleared to transparent, whose size in points is `size`.
id CreateBitmapImageRep(size_t pixelsWide, size_t pixelsHigh, NSSize size);
// A new graphics context (retain count 1) over `context`.
id CreateGraphicsContext(CGContextRef context, bool flipped);

}  // namespace pf::appkit

#pragma once
// NSTextField (one line of text, edited through its window's field editor),
// its cell, and NSTextView in its field-editor role.
//
// NSTextField (a flipped view):
//   -initWithFrame: -stringValue -setStringValue: (CF strings; while the field
//   is being edited, -stringValue is the editor's text) -isEditable
//   -setEditable: (YES) -isSelectable -setSelectable: (YES) -isEnabled
//   -setEnabled: -isBordered -setBordered: -isBezeled -setBezeled: (YES)
//   -drawsBackground -setDrawsBackground: (YES) -textColor -setTextColor:
//   -backgroundColor -setBackgroundColor: (NSColor, retained) -font -setFont:
//   (a CTFontRef, retained; the UI font at first) -delegate -setDelegate:
//   (not retained) -target -setTarget: -action -setAction: -cell
//   -currentEditor (the field editor while it edits this field, else nil)
//   -selectText: (starts editing with the whole text selected)
//   -abortEditing
//   Taking the first responder starts an editing session: the window's field
//   editor (-[NSWindow fieldEditor:forObject:]) takes the field's text, lies
//   over the field as its subview and becomes the first responder.
//   The field is the editor's delegate: -textDidBeginEditing: (at the first
//   change of a session), -textDidChange:, -textDidEndEditing: (Return, Enter,
//   Tab, Back-tab, or the editor losing the first responder) copy the text
//   and post NSControlTextDidBeginEditingNotification,
//   NSControlTextDidChangeNotification and NSControlTextDidEndEditingNotification
//   about the field; the delegate is sent -controlTextDidBeginEditing:,
//   -controlTextDidChange:, -controlTextDidEndEditing: through them. Return and
//   Enter then send the field's action to its target (NSApp's
//   -sendAction:to:from:) and leave the editor in place with the text
//   selected; Tab and Back-tab move to the next or previous key view.
// NSTextFieldCell: -isScrollable -setScrollable: -wraps -setWraps:
//   (kept; a field's text always scrolls to keep the insertion point visible)
// NSTextView (as a field editor; a flipped view):
//   -string -setString: -selectedRange -setSelectedRange: (NSRange, in
//   characters) -isFieldEditor -setFieldEditor: -delegate -setDelegate: (not
//   retained) -insertText: -deleteBackward: -deleteForward: -moveLeft:
//   -moveRight: -moveToBeginningOfLine: -moveToEndOfLine: -insertNewline:
//   -insertTab: -insertBacktab: -selectAll: -cut: -copy: -paste: -delete:
//   -keyDown: turns keys into those commands; keys with Command or Control
//   go on to the next responder (the field), as they would to a menu.
//   -cut: -copy: and -paste: use the general pasteboard's text
//   ("public.utf8-plain-text").
//
// Thread safety: main thread only.

#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Foundation/NSObject.h>

typedef struct objc_object NSTextField;
typedef struct objc_object NSTextView;

typedef struct _NSRange {
  NSUInteger location;
  NSUInteger length;
} NSRange;

inline NSRange NSMakeRange(NSUInteger location, NSUInteger length) {
  return NSRange{location, length};
}

namespace pf::appkit {

Class TextFieldClass();
Class TextFieldCellClass();
Class TextViewClass();

}  // namespace pf::appkit

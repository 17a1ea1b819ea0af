// The element handler's images: finding and loading the image, mask and
// mouse mask files an element names, and the element "IMAGE".
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinParser/ParserElementHandler.h>
#include <Omber/AppEngine/SkinParser/SkinParserToXmlString.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/Graphics/GraphicResourcesManager.h>
#include <Omber/Graphics/SVGGraphics.h>
#include <Omber/System/FileConfinement.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
using Containers::IConstNamedAttributes;

namespace {

// The length test comes first because the subtraction is unsigned: for "a" and ".png", 1 - 4 would
// wrap to a huge position. The comparison is case-sensitive, so "knob.PNG" does not end with
// ".png".
bool EndsWith(std::string const& text, char const* end) {
  const std::size_t n = std::strlen(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

}  // namespace

// Returns whether the loaded image is transparent, and hands both bitmaps to the caller, who must
// delete them. The files are taken in order: image, then mask, then mouse mask, since each later
// choice depends on the earlier ones.
bool CSkinUIElementsHandler::LoadBitmapFilesFromFileAttribute(IConstNamedAttributes const& attributes,
                                                              CSkinParser::TNameParts const& parts,
                                                              Graphics::ISharedBitmap*& bitmap,
                                                              Graphics::ISharedBitmap*& mouseMask) {
  bitmap = nullptr;
  mouseMask = nullptr;
  // "ignore_mask_files" turns off the lookup of both mask files and wins over the single switches.
  // An explicit false for "ignore_mask_file" does more than the default: it asks for the mask file
  // even beside a .png or .svg image.
  const bool ignoreMasks = Utils::IsAttributeTrue(attributes, "ignore_mask_files");
  const bool ignoreMask = ignoreMasks || Utils::IsAttributeTrue(attributes, "ignore_mask_file");
  const bool ignoreMouseMask = ignoreMasks || Utils::IsAttributeTrue(attributes, "ignore_mouse_mask_file");
  const bool forceMask = Utils::IsAttributeFalse(attributes, "ignore_mask_file");

  // Every file is read only from the skin's allowed folders, and from the descriptor its check
  // opened: the loaders read that file, whatever its name comes to name meanwhile. A file refused
  // is said and counts as missing.
  std::vector<System::CFileDescriptor> opened;
  // Declared after the descriptors, so destroyed before them: each name entry goes away while its
  // descriptor is still open. Both vectors must outlive every loader call below, which is why they
  // belong to the function and not to the lambda.
  std::vector<std::unique_ptr<System::COpenedFileName>> names;
  // Takes over the char array from the parser and frees it at once, after copying it. It returns
  // the path when the file may be read and an empty string when there is no file or it was
  // refused, so the code below tests just for empty.
  auto allowed = [&](char* found) {
    std::string path = found != nullptr ? found : "";
    delete[] found;
    if (path.empty()) return path;
    std::string why;
    System::CFileDescriptor fd = parser_.OpenAllowedFile(path.c_str(), why);
    if (!fd.IsOpen()) {
      char const* tag = parser_.GetCurrentTag();
      SayRefusedFile(std::string(tag != nullptr ? tag : "") + ": the image " + path + " is refused: " + why +
                     modelFactory_.ElementPlace());
      path.clear();
      return path;
    }
    // The entry is made from the descriptor's number before the descriptor is moved into the
    // vector; after the move, fd would no longer hold it.
    names.push_back(std::make_unique<System::COpenedFileName>(path, fd.Get()));
    opened.push_back(std::move(fd));
    return path;
  };
  const std::string image = allowed(parser_.GetFilePathAttributeVector(attributes, parts));
  std::string mask;
  // A .png or .svg image normally gets no mask lookup, while another type does. So "knob.bmp"
  // looks for a "_mask" file, and "knob.png" does so just when "ignore_mask_file" is explicitly
  // false.
  if (!ignoreMask && (forceMask || image.empty() || !(EndsWith(image, ".png") || EndsWith(image, ".svg")))) {
    char const* suffix = "_mask";
    mask = allowed(parser_.GetFilePathAttributeMulti(attributes, parts, CSkinParser::TNameParts(1, &suffix)));
  }
  // The element's own factor multiplies the interface's, so a scale factor of 2 with image_scaling
  // 0.5 loads at 1. The same product is used for the picture and its mouse mask, which keeps the
  // two aligned.
  const double scale = _GetScaleFactor() * Utils::GetParamFloatAttribute(attributes, "image_scaling", 1.0);
  Graphics::IGraphicResourcesManager& graphics = resources_.GetGraphicsResourcesManager();
  bool transparent = false;
  if (!image.empty()) {
    bitmap = graphics.LoadSharedImageFileWithMask(image.c_str(), mask.empty() ? nullptr : mask.c_str(), scale,
                                                  &transparent);
    // A file that is there but gives no picture is said: its pixels may be
    // past the limits (a side, an image's bytes, the skin's memory) at the
    // scale asked for, or it is no image.
    if (bitmap == nullptr || bitmap->GetBits() == nullptr) {
      // The tag may be null, and building a std::string from a null pointer is undefined, hence
      // the fallback to an empty text here and in the refusal message above.
      char const* tag = parser_.GetCurrentTag();
      char scaleText[32];
      std::snprintf(scaleText, sizeof scaleText, "%g", scale);
      Log(Core::IMessageLog::kWarning,
          (std::string(tag != nullptr ? tag : "") + ": the image " + image + " was not loaded at scale " +
           scaleText +
           ": it is no readable image, or its pixels would pass the limits (32767 pixels a side, 512 MiB an "
           "image, the skin's memory)" +
           modelFactory_.ElementPlace())
              .c_str());
    }
  }
  // Leaves mouseMask null, either because the element asks for an opaque one or because there is
  // no picture to mask.
  if (Utils::IsAttributeTrue(attributes, "opaque_mouse_mask") || image.empty()) return transparent;
  std::string mouse;
  if (!ignoreMouseMask) {
    // Both suffixes are passed together, so the mouse mask's name is the image's with "_mouse" and
    // "_mask" added.
    char const* suffixes[] = {"_mouse", "_mask"};
    mouse =
        allowed(parser_.GetFilePathAttributeMulti(attributes, parts, CSkinParser::TNameParts(2, suffixes)));
  }
  // A mouse mask file wins over the image's alpha. "ignore_mouse_mask_file" skips just the file,
  // so a transparent image still gets a mask made from its alpha; an image that is neither
  // transparent nor has such a file gets none.
  if (!mouse.empty()) {
    mouseMask = graphics.LoadSharedBitMaskFile(mouse.c_str(), scale);
  } else if (transparent) {
    mouseMask = graphics.LoadSharedBitMaskFileFromAlpha(image.c_str(), scale);
  }
  return transparent;
}

// Convenience form for a name in one piece. It passes the address of its own parameter as a
// one-element array, which is valid for the length of the call.
bool CSkinUIElementsHandler::LoadBitmapFilesFromFileAttribute(IConstNamedAttributes const& attributes,
                                                              char const* attributeName,
                                                              Graphics::ISharedBitmap*& bitmap,
                                                              Graphics::ISharedBitmap*& mouseMask) {
  return LoadBitmapFilesFromFileAttribute(attributes, CSkinParser::TNameParts(1, &attributeName), bitmap,
                                          mouseMask);
}

bool CSkinUIElementsHandler::StartBitmap(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto widget = NewWidget<GUI::LightWidgets::CBitmapLightWidget>();
  Graphics::ISharedBitmap* bitmap = nullptr;
  Graphics::ISharedBitmap* mouseMask = nullptr;
  const bool transparent = LoadBitmapFilesFromFileAttribute(attributes, "image", bitmap, mouseMask);
  std::unique_ptr<Graphics::ISharedBitmap> ownedBitmap(bitmap);
  std::unique_ptr<Graphics::ISharedBitmap> ownedMask(mouseMask);
  if (bitmap != nullptr) {
    if (transparent) {
      widget->imageGraphics.SetAlphaImage(*bitmap, mouseMask, 255);
    } else {
      widget->imageGraphics.SetImage(*bitmap, mouseMask);
    }
  }
  const bool repeat = Utils::IsAttributeTrue(attributes, "repeat");
  // When both "repeat" and "stretch" are true, stretch sets the resize mode because it is applied
  // last, but repeat still decides the automatic width and height below.
  if (repeat) widget->imageGraphics.SetResizeMode(Graphics::CImageGraphics::kResizeRepeat);
  if (Utils::IsAttributeTrue(attributes, "stretch"))
    widget->imageGraphics.SetResizeMode(Graphics::CImageGraphics::kResizeStretch);
  widget->imageGraphics.AutoSize();
  const double scale = _GetScaleFactor();
  const Core::C2DSize pixels = widget->imageGraphics.GetSize();
  // Divides by the scale factor alone and not by image_scaling, so that attribute does change the
  // cell: a graphics 100 pixels wide at a factor of 2 gives 50 units. A factor of zero gives an
  // empty size instead of a division by zero.
  const Core::C2DSize natural = scale > 0.0 ? Core::C2DSize(Core::RoundDoubleToInt(pixels.width / scale),
                                                            Core::RoundDoubleToInt(pixels.height / scale))
                                            : Core::C2DSize(0, 0);
  const int width = Utils::GetIntAttribute(attributes, "width", -1);
  const int height = Utils::GetIntAttribute(attributes, "height", -1);
  // A repeated image with no width of its own takes an automatic width, and likewise for the
  // height. With repeat and width 200, the width is fixed at 200 and the height is automatic.
  const bool autoWidth = repeat && width == -1;
  const bool autoHeight = repeat && height == -1;
  return AddLightWidgetCell(
      widget.Hand(), attributes, false,
      Core::C2DSize(width != -1 ? width : natural.width, height != -1 ? height : natural.height), autoWidth,
      autoHeight, !(autoWidth && autoHeight), Core::kOwned);
}

// ---------------------------------------------------------------- "svg"

bool CSkinUIElementsHandler::StartSVGViewer(IConstNamedAttributes const& attributes) {
  // The markup inside is SVG, not skin elements: recorded, and the element's
  // attributes kept with the recording until the end.
  parser_.StartRecordTags(std::make_unique<Containers::CNamedAttributes>(attributes));
  return true;
}

bool CSkinUIElementsHandler::EndSVGViewer() {
  std::unique_ptr<Containers::CNamedAttributes> saved;
  // Ends the recording begun by StartSVGViewer and takes back both the content and the saved
  // attributes. The widget is built here, at the end tag, because the markup is not complete
  // before that.
  std::unique_ptr<IParsedTemplate> content(parser_.StopRecordTags(&saved));
  if (content == nullptr || saved == nullptr) return false;
  CSkinParserToXmlString xml(modelFactory_.GetMessageLog());
  Containers::CNamedAttributes none;
  // Replays the recorded tags into the XML writer, whose output becomes the SVG source. A replay
  // that cannot be created or finished returns before any widget or cell exists, so there is
  // nothing to close.
  std::unique_ptr<IParsedTemplateInstance> instance(content->CreateInstance(none, xml));
  if (instance == nullptr || !instance->Resume()) return false;
  Containers::CNamedAttributes root(*saved);
  // The element's width and height size the cell further down, so they are removed from the copy
  // passed on as the SVG's root attributes. The saved set keeps them.
  root.RemoveAttribute("width");
  root.RemoveAttribute("height");

  UpdateDefaultTextStacks(*saved, false);
  const double scale = _GetScaleFactor();
  auto* graphics = new Graphics::CSVGSourceGraphics();
  graphics->SetSVGContent(xml.GetOutput().GetChar(), root);
  graphics->SetScaleFactor(scale);
  graphics->AutoSize();
  // The widget owns the graphics from here on, and the raw pointer stays usable because the widget
  // is handed to the cell and not destroyed.
  auto widget = NewWidget<GUI::LightWidgets::CGraphicsLightWidget>(*graphics, Core::kOwned);
  // "margin" is the default for both directions, and "h_margin" or "v_margin" overrides it for
  // one. They are in skin units: 4 at a factor of 1.5 is 6 pixels.
  const double margin = Utils::GetParamFloatAttribute(*saved, "margin", 0.0);
  graphics->SetXMargin(Utils::GetParamFloatAttribute(*saved, "h_margin", margin) * scale);
  graphics->SetYMargin(Utils::GetParamFloatAttribute(*saved, "v_margin", margin) * scale);
  const Core::C2DSize pixels = graphics->GetSize();
  const Core::C2DSize natural = scale > 0.0 ? Core::C2DSize(Core::RoundDoubleToInt(pixels.width / scale),
                                                            Core::RoundDoubleToInt(pixels.height / scale))
                                            : Core::C2DSize(0, 0);
  const int width = Utils::GetIntAttribute(*saved, "width", -1);
  const int height = Utils::GetIntAttribute(*saved, "height", -1);
  const bool result = AddLightWidgetCell(
      widget.Hand(), *saved, false,
      Core::C2DSize(width != -1 ? width : natural.width, height != -1 ? height : natural.height), false,
      false, true, Core::kOwned);
  // Just a size given in full overrides the automatic one. For width 100 and height 40 at a scale
  // of 1.5, the graphics becomes 150 by 60 pixels.
  if (width != -1 && height != -1) {
    // The widget's own cell is current now: its scale holds the element's scaling.
    const double s = _GetScaleFactor();
    graphics->SetSize(Core::C2DSize(Core::RoundDoubleToInt(width * s), Core::RoundDoubleToInt(height * s)));
  }
  // The cell was opened in this method and not at the start tag, so it is closed here too, whether
  // or not adding it succeeded.
  EndWidget();
  return result;
}

bool CSkinUIElementsHandler::PreProSVGViewer(IConstNamedAttributes const&) {
  // Recording keeps the SVG's inner tags from being handled as skin elements in the pre-pass as
  // well. No attributes are stored, since nothing is built from them.
  parser_.StartRecordTags(nullptr);
  return true;
}

bool CSkinUIElementsHandler::EndPreProSVGViewer() {
  // The recording is stopped and its content is deleted when the pointer goes out of scope; the
  // pre-pass needs nothing from it.
  std::unique_ptr<IParsedTemplate> content(parser_.StopRecordTags(nullptr));
  return true;
}

}  // namespace Omber::AppEngine

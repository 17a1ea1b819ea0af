#include <Omber/Graphics/SVGParser.h>

#include <tinyxml2.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

// Sections: numbers, lengths and colours; transforms; path building (lines,
// arcs and path data as cubics); styles; gradients; the document walk; the
// final fitting of the picture to its size.

namespace Omber::Graphics::SVGParser {

namespace {

using tinyxml2::XMLElement;

constexpr double kPi = 3.14159265358979323846;
// Control distance of a quarter circle drawn as one cubic.
constexpr double kKappa = 0.5522847493;
// A gradient refers to another through href; chains longer than this (or
// loops) stop here.
constexpr int kMaxGradientLinks = 32;

// ---- numbers, lengths and colours ------------------------------------------

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

void SkipSpaces(char const*& s) {
  while (IsSpace(*s)) ++s;
}

void SkipCommaSpaces(char const*& s) {
  SkipSpaces(s);
  if (*s == ',') {
    ++s;
    SkipSpaces(s);
  }
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads one number of the SVG grammar (sign, digits, fraction, exponent) in
// the C locale and advances past it. An 'e' is taken as an exponent only
// when digits follow, so that "2em" reads 2 and leaves the unit. Numbers
// beyond a double's range fail.
bool ParseNumber(char const*& s, double& value) {
  char const* p = s;
  char const* start = p;
  if (*p == '+')
    start = ++p;
  else if (*p == '-')
    ++p;
  // Scanned by hand first, so that the number ends where the grammar says
  // (an 'e' without digits belongs to a unit); from_chars then converts
  // exactly that span, without the '+' it does not accept.
  bool digits = false;
  while (IsDigit(*p)) {
    ++p;
    digits = true;
  }
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) {
      ++p;
      digits = true;
    }
  }
  if (!digits) return false;
  if (*p == 'e' || *p == 'E') {
    char const* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (IsDigit(*q)) {
      while (IsDigit(*q)) ++q;
      p = q;
    }
  }
  auto [end, error] = std::from_chars(start, p, value);
  if (error != std::errc() || end != p || !std::isfinite(value)) return false;
  s = p;
  return true;
}

enum class EAxis { kX, kY, kOther };

struct CViewport {
  double width = 0.0;
  double height = 0.0;
  double Reference(EAxis axis) const {
    if (axis == EAxis::kX) return width;
    if (axis == EAxis::kY) return height;
    return std::sqrt(width * width + height * height) / std::sqrt(2.0);
  }
};

struct CLength {
  double value = 0.0;
  bool percent = false;
};

// A length with its unit converted to pixels; percentages are kept apart so
// that the caller can apply them to the right reference.
bool ParseLength(char const* text, double dpi, CLength& length) {
  if (!text) return false;
  char const* s = text;
  SkipSpaces(s);
  double v = 0.0;
  if (!ParseNumber(s, v)) return false;
  // Absolute units go through the dots per inch; em and ex take a 16-pixel
  // font, as no font is known here; an unknown unit makes the length invalid
  // rather than a number of pixels it was not meant to be.
  std::string_view unit(s);
  while (!unit.empty() && IsSpace(unit.back())) unit.remove_suffix(1);
  length.percent = false;
  if (unit.empty() || unit == "px")
    length.value = v;
  else if (unit == "pt")
    length.value = v * dpi / 72.0;
  else if (unit == "pc")
    length.value = v * dpi / 6.0;
  else if (unit == "mm")
    length.value = v * dpi / 25.4;
  else if (unit == "cm")
    length.value = v * dpi / 2.54;
  else if (unit == "in")
    length.value = v * dpi;
  else if (unit == "em")
    length.value = v * 16.0;
  else if (unit == "ex")
    length.value = v * 8.0;
  else if (unit == "%") {
    length.value = v;
    length.percent = true;
  } else {
    return false;
  }
  return std::isfinite(length.value);
}

double Resolve(CLength const& length, CViewport const& viewport, EAxis axis) {
  return length.percent ? length.value / 100.0 * viewport.Reference(axis) : length.value;
}

// A number or a percentage, as a fraction (opacities, stop offsets).
bool ParseFraction(char const* text, double& value) {
  if (!text) return false;
  char const* s = text;
  SkipSpaces(s);
  if (!ParseNumber(s, value)) return false;
  if (*s == '%') value /= 100.0;
  return true;
}

double Clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}

struct CNamedColor {
  char const* name;
  unsigned int rgb;  // 0xRRGGBB
};

constexpr CNamedColor kNamedColors[] = {
    {"aliceblue", 0xF0F8FF},
    {"antiquewhite", 0xFAEBD7},
    {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD},
    {"blue", 0x0000FF},
    {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED},
    {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xA9A9A9},
    {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F},
    {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F},
    {"darkslategrey", 0x2F4F4F},
    {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xADFF2F},
    {"grey", 0x808080},
    {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00},
    {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0},
    {"lime", 0x00FF00},
    {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080},
    {"oldlace", 0xFDF5E6},
    {"olive", 0x808000},
    {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6},
    {"purple", 0x800080},
    {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460},
    {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0},
    {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"teal", 0x008080},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// #rgb, #rrggbb, rgb(r, g, b) (numbers or percentages) and the named
// colours, as 0xBBGGRR words without alpha.
bool ParseColor(std::string_view text, unsigned int& color) {
  text = Trim(text);
  auto pack = [](unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); };
  // #rgb repeats each digit (#f80 is #ff8800).
  if (!text.empty() && text[0] == '#') {
    std::string_view hex = text.substr(1);
    unsigned digits[6];
    if (hex.size() != 3 && hex.size() != 6) return false;
    for (size_t i = 0; i < hex.size(); ++i) {
      int v = HexValue(hex[i]);
      if (v < 0) return false;
      digits[i] = static_cast<unsigned>(v);
    }
    if (hex.size() == 3)
      color = pack(digits[0] * 17, digits[1] * 17, digits[2] * 17);
    else
      color = pack(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
    return true;
  }
  // Channels beyond 0..255 (or 0..100 %) are clamped, as browsers do, and
  // anything after the third channel makes the colour invalid.
  if (text.size() > 4 && EqualsNoCase(text.substr(0, 4), "rgb(") && text.back() == ')') {
    std::string inner(text.substr(4, text.size() - 5));
    char const* s = inner.c_str();
    unsigned channels[3];
    for (int i = 0; i < 3; ++i) {
      SkipSpaces(s);
      double v = 0.0;
      if (!ParseNumber(s, v)) return false;
      if (*s == '%') {
        ++s;
        v = v * 255.0 / 100.0;
      }
      channels[i] = static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 255.0)));
      SkipSpaces(s);
      if (i < 2) {
        if (*s != ',') return false;
        ++s;
      }
    }
    SkipSpaces(s);
    if (*s) return false;
    color = pack(channels[0], channels[1], channels[2]);
    return true;
  }
  for (CNamedColor const& named : kNamedColors) {
    if (EqualsNoCase(text, named.name)) {
      color = pack(named.rgb >> 16, (named.rgb >> 8) & 0xFF, named.rgb & 0xFF);
      return true;
    }
  }
  return false;
}

// ---- transforms --------------------------------------------------------------

// {a, b, c, d, e, f}: (x, y) -> (a x + c y + e, b x + d y + f).
using CMatrix = std::array<double, 6>;

constexpr CMatrix kIdentity = {1, 0, 0, 1, 0, 0};

// The transform that applies `inner` first, then `outer`.
CMatrix Concat(CMatrix const& outer, CMatrix const& inner) {
  return {outer[0] * inner[0] + outer[2] * inner[1],
          outer[1] * inner[0] + outer[3] * inner[1],
          outer[0] * inner[2] + outer[2] * inner[3],
          outer[1] * inner[2] + outer[3] * inner[3],
          outer[0] * inner[4] + outer[2] * inner[5] + outer[4],
          outer[1] * inner[4] + outer[3] * inner[5] + outer[5]};
}

void Apply(CMatrix const& m, double& x, double& y) {
  double nx = m[0] * x + m[2] * y + m[4];
  double ny = m[1] * x + m[3] * y + m[5];
  x = nx;
  y = ny;
}

double AverageScale(CMatrix const& m) {
  return (std::sqrt(m[0] * m[0] + m[2] * m[2]) + std::sqrt(m[1] * m[1] + m[3] * m[3])) * 0.5;
}

// A transform list: matrix, translate, scale, rotate, skewX and skewY. A
// malformed entry ends the list; what came before it applies.
CMatrix ParseTransform(char const* text) {
  CMatrix result = kIdentity;
  if (!text) return result;
  char const* s = text;
  // Each entry is a name and its parenthesised numbers; the entries compose
  // left to right, the rightmost applying to the points first.
  while (true) {
    SkipCommaSpaces(s);
    char const* nameStart = s;
    while ((*s >= 'a' && *s <= 'z') || (*s >= 'A' && *s <= 'Z')) ++s;
    std::string_view name(nameStart, static_cast<size_t>(s - nameStart));
    if (name.empty()) break;
    SkipSpaces(s);
    if (*s != '(') break;
    ++s;
    double args[6];
    int count = 0;
    while (true) {
      SkipCommaSpaces(s);
      if (*s == ')') {
        ++s;
        break;
      }
      if (count == 6 || !ParseNumber(s, args[count])) return result;
      ++count;
    }
    // An entry with the wrong number of arguments is malformed like an
    // unknown name: the list ends there.
    CMatrix m = kIdentity;
    if (name == "matrix" && count == 6) {
      m = {args[0], args[1], args[2], args[3], args[4], args[5]};
    } else if (name == "translate" && (count == 1 || count == 2)) {
      m[4] = args[0];
      m[5] = count == 2 ? args[1] : 0.0;
    } else if (name == "scale" && (count == 1 || count == 2)) {
      m[0] = args[0];
      m[3] = count == 2 ? args[1] : args[0];
    } else if (name == "rotate" && (count == 1 || count == 3)) {
      // Degrees; with a centre, the rotation is about that point.
      double a = args[0] * kPi / 180.0;
      CMatrix r = {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
      if (count == 3) {
        CMatrix to = {1, 0, 0, 1, args[1], args[2]};
        CMatrix back = {1, 0, 0, 1, -args[1], -args[2]};
        m = Concat(to, Concat(r, back));
      } else {
        m = r;
      }
    } else if (name == "skewX" && count == 1) {
      m[2] = std::tan(args[0] * kPi / 180.0);
    } else if (name == "skewY" && count == 1) {
      m[1] = std::tan(args[0] * kPi / 180.0);
    } else {
      break;
    }
    result = Concat(result, m);
  }
  return result;
}

// ---- path building -----------------------------------------------------------

struct CWorkPath {
  std::vector<double> pts;
  bool closed = false;
};

// Collects sub-paths of cubics in element coordinates. Lines become cubics
// with their control points at a third and two thirds; a sub-path without
// any segment is dropped. Counts every point against the image's budget.
class CPathBuilder {
 public:
  explicit CPathBuilder(long& budget) : budget_(budget) {}

  void MoveTo(double x, double y) {
    Finish(false);
    AddPoint(x, y);
    startX_ = x;
    startY_ = y;
    needMove_ = false;
  }

  void LineTo(double x, double y) {
    double dx = x - x_, dy = y - y_;
    CubicTo(x_ + dx / 3.0, y_ + dy / 3.0, x - dx / 3.0, y - dy / 3.0, x, y);
  }

  void CubicTo(double x1, double y1, double x2, double y2, double x, double y) {
    if (needMove_) MoveTo(x_, y_);
    AddPoint(x1, y1);
    AddPoint(x2, y2);
    AddPoint(x, y);
  }

  void QuadTo(double qx, double qy, double x, double y) {
    CubicTo(x_ + 2.0 / 3.0 * (qx - x_), y_ + 2.0 / 3.0 * (qy - y_), x + 2.0 / 3.0 * (qx - x),
            y + 2.0 / 3.0 * (qy - y), x, y);
  }

  // The elliptical arc of the SVG path grammar, from the current point to
  // (x, y), drawn as cubics of at most a quarter turn each.
  void ArcTo(double rx, double ry, double angle, bool largeArc, bool sweep, double x, double y) {
    double x1 = x_, y1 = y_;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (x1 == x && y1 == y) return;
    if (rx < 1e-9 || ry < 1e-9) {
      LineTo(x, y);
      return;
    }
    double phi = angle * kPi / 180.0;
    double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    double hx = (x1 - x) / 2.0, hy = (y1 - y) / 2.0;
    double x1p = cosPhi * hx + sinPhi * hy;
    double y1p = -sinPhi * hx + cosPhi * hy;
    double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    if (lambda > 1.0) {
      double root = std::sqrt(lambda);
      rx *= root;
      ry *= root;
    }
    double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    double factor = den > 0.0 ? std::sqrt(std::max(num, 0.0) / den) : 0.0;
    if (largeArc == sweep) factor = -factor;
    double cxp = factor * rx * y1p / ry;
    double cyp = -factor * ry * x1p / rx;
    double cx = cosPhi * cxp - sinPhi * cyp + (x1 + x) / 2.0;
    double cy = sinPhi * cxp + cosPhi * cyp + (y1 + y) / 2.0;
    double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
    double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
    double theta = std::atan2(uy, ux);
    double delta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    if (!sweep && delta > 0)
      delta -= 2.0 * kPi;
    else if (sweep && delta < 0)
      delta += 2.0 * kPi;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(theta) || !std::isfinite(delta)) {
      LineTo(x, y);
      return;
    }
    int segments = std::clamp(static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 2.0) - 1e-9)), 1, 4);
    double step = delta / segments;
    double k = 4.0 / 3.0 * std::tan(step / 4.0);
    auto map = [&](double ex, double ey, double& ox, double& oy) {
      ox = cx + rx * cosPhi * ex - ry * sinPhi * ey;
      oy = cy + rx * sinPhi * ex + ry * cosPhi * ey;
    };
    for (int i = 0; i < segments; ++i) {
      double a1 = theta + i * step, a2 = a1 + step;
      double c1x, c1y, c2x, c2y, ex, ey;
      map(std::cos(a1) - k * std::sin(a1), std::sin(a1) + k * std::cos(a1), c1x, c1y);
      map(std::cos(a2) + k * std::sin(a2), std::sin(a2) - k * std::cos(a2), c2x, c2y);
      if (i == segments - 1) {
        ex = x;
        ey = y;
      } else {
        map(std::cos(a2), std::sin(a2), ex, ey);
      }
      CubicTo(c1x, c1y, c2x, c2y, ex, ey);
    }
  }

  // Adds the closing segment when the sub-path does not end where it began,
  // marks it closed and returns the current point to its start.
  void Close() {
    if (needMove_ || current_.pts.size() < 2) return;
    if (x_ != startX_ || y_ != startY_) LineTo(startX_, startY_);
    Finish(true);
    x_ = startX_;
    y_ = startY_;
    needMove_ = true;
  }

  double GetX() const { return x_; }
  double GetY() const { return y_; }
  bool HasCurrentPoint() const { return hasPoint_; }
  bool Overflowed() const { return overflow_; }

  std::vector<CWorkPath> TakePaths() {
    Finish(false);
    return std::move(paths_);
  }

 private:
  void AddPoint(double x, double y) {
    if (--budget_ < 0) overflow_ = true;
    if (overflow_) return;
    current_.pts.push_back(x);
    current_.pts.push_back(y);
    x_ = x;
    y_ = y;
    hasPoint_ = true;
  }

  void Finish(bool closed) {
    if (current_.pts.size() >= 8) {
      current_.closed = closed;
      paths_.push_back(std::move(current_));
    }
    current_ = CWorkPath();
  }

  long& budget_;
  std::vector<CWorkPath> paths_;
  CWorkPath current_;
  double x_ = 0.0, y_ = 0.0, startX_ = 0.0, startY_ = 0.0;
  bool needMove_ = false;
  bool hasPoint_ = false;
  bool overflow_ = false;
};

// Reads an arc flag, which the grammar allows without a separator.
bool ParseFlag(char const*& s, bool& flag) {
  SkipCommaSpaces(s);
  if (*s != '0' && *s != '1') return false;
  flag = *s == '1';
  ++s;
  return true;
}

int ArgumentCount(char command) {
  switch (command | 0x20) {
    case 'm':
    case 'l':
    case 't':
      return 2;
    case 'h':
    case 'v':
      return 1;
    case 'c':
      return 6;
    case 's':
    case 'q':
      return 4;
    case 'a':
      return 7;
    case 'z':
      return 0;
    default:
      return -1;
  }
}

// Path data; drawing stops at the first error, keeping what came before it.
void ParsePathData(char const* text, CPathBuilder& builder) {
  if (!text) return;
  char const* s = text;
  char command = 0;
  // The second control point of the last cubic or the control point of the
  // last quadratic, reflected by S and T.
  double lastCx = 0.0, lastCy = 0.0;
  char lastKind = 0;  // 'c' after C or S, 'q' after Q or T
  // One command a turn. A command letter may be left out when it repeats,
  // so a turn that starts with a number reuses the last command; the point
  // budget (Overflowed) bounds what a long path can cost.
  while (!builder.Overflowed()) {
    SkipCommaSpaces(s);
    if (!*s) break;
    if (ArgumentCount(*s) >= 0) {
      command = *s++;
    } else if (!command || (command | 0x20) == 'z') {
      break;  // numbers without a command, or after Z
    }
    bool relative = command >= 'a';
    char c = static_cast<char>(command | 0x20);
    if (c != 'm' && !builder.HasCurrentPoint()) break;  // data must begin with a move
    // Lower-case commands are relative to the current point.
    double ox = relative ? builder.GetX() : 0.0;
    double oy = relative ? builder.GetY() : 0.0;
    double a[7];
    int count = ArgumentCount(c);
    bool ok = true;
    // An arc's two flags are single digits that may run into the next
    // number ("a1 1 0 00 5 5"), so they are read as flags, not numbers.
    for (int i = 0; i < count && ok; ++i) {
      if (c == 'a' && (i == 3 || i == 4)) {
        bool flag = false;
        ok = ParseFlag(s, flag);
        a[i] = flag ? 1.0 : 0.0;
      } else {
        SkipCommaSpaces(s);
        ok = ParseNumber(s, a[i]);
      }
    }
    if (!ok) break;
    // S and T reflect the last control point only right after a curve of
    // their own kind; every other command forgets it (kind stays 0).
    char kind = 0;
    switch (c) {
      case 'm':
        builder.MoveTo(a[0] + ox, a[1] + oy);
        command = relative ? 'l' : 'L';  // further pairs are lines
        break;
      case 'l':
        builder.LineTo(a[0] + ox, a[1] + oy);
        break;
      case 'h':
        builder.LineTo(a[0] + ox, builder.GetY());
        break;
      case 'v':
        builder.LineTo(builder.GetX(), a[0] + oy);
        break;
      case 'c':
        builder.CubicTo(a[0] + ox, a[1] + oy, a[2] + ox, a[3] + oy, a[4] + ox, a[5] + oy);
        lastCx = a[2] + ox;
        lastCy = a[3] + oy;
        kind = 'c';
        break;
      case 's': {
        double x1 = builder.GetX(), y1 = builder.GetY();
        if (lastKind == 'c') {
          x1 = 2.0 * x1 - lastCx;
          y1 = 2.0 * y1 - lastCy;
        }
        builder.CubicTo(x1, y1, a[0] + ox, a[1] + oy, a[2] + ox, a[3] + oy);
        lastCx = a[0] + ox;
        lastCy = a[1] + oy;
        kind = 'c';
        break;
      }
      case 'q':
        builder.QuadTo(a[0] + ox, a[1] + oy, a[2] + ox, a[3] + oy);
        lastCx = a[0] + ox;
        lastCy = a[1] + oy;
        kind = 'q';
        break;
      case 't': {
        double qx = builder.GetX(), qy = builder.GetY();
        if (lastKind == 'q') {
          qx = 2.0 * qx - lastCx;
          qy = 2.0 * qy - lastCy;
        }
        builder.QuadTo(qx, qy, a[0] + ox, a[1] + oy);
        lastCx = qx;
        lastCy = qy;
        kind = 'q';
        break;
      }
      case 'a':
        builder.ArcTo(a[0], a[1], a[2], a[3] != 0.0, a[4] != 0.0, a[5] + ox, a[6] + oy);
        break;
      case 'z':
        builder.Close();
        break;
    }
    lastKind = kind;
  }
}

// Numbers of a points attribute, as pairs; an odd last number is dropped.
void ParsePoints(char const* text, CPathBuilder& builder, bool closed) {
  if (!text) return;
  char const* s = text;
  bool first = true;
  while (!builder.Overflowed()) {
    double x = 0.0, y = 0.0;
    SkipCommaSpaces(s);
    if (!ParseNumber(s, x)) break;
    SkipCommaSpaces(s);
    if (!ParseNumber(s, y)) break;
    if (first)
      builder.MoveTo(x, y);
    else
      builder.LineTo(x, y);
    first = false;
  }
  if (closed) builder.Close();
}

void AddEllipse(CPathBuilder& builder, double cx, double cy, double rx, double ry) {
  double kx = rx * kKappa, ky = ry * kKappa;
  builder.MoveTo(cx + rx, cy);
  builder.CubicTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  builder.CubicTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  builder.CubicTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  builder.CubicTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  builder.Close();
}

// A rectangle, its corners rounded by quarter ellipses of radii rx, ry (each
// drawn as one cubic with the usual circle constant); radii that are nearly 0
// give square corners, so no degenerate curves reach the rasteriser.
void AddRectangle(CPathBuilder& builder, double x, double y, double w, double h, double rx, double ry) {
  if (rx < 1e-5 || ry < 1e-5) {
    builder.MoveTo(x, y);
    builder.LineTo(x + w, y);
    builder.LineTo(x + w, y + h);
    builder.LineTo(x, y + h);
    builder.Close();
    return;
  }
  double kx = rx * (1.0 - kKappa), ky = ry * (1.0 - kKappa);
  builder.MoveTo(x + rx, y);
  builder.LineTo(x + w - rx, y);
  builder.CubicTo(x + w - kx, y, x + w, y + ky, x + w, y + ry);
  builder.LineTo(x + w, y + h - ry);
  builder.CubicTo(x + w, y + h - ky, x + w - kx, y + h, x + w - rx, y + h);
  builder.LineTo(x + rx, y + h);
  builder.CubicTo(x + kx, y + h, x, y + h - ky, x, y + h - ry);
  builder.LineTo(x, y + ry);
  builder.CubicTo(x, y + ky, x + kx, y, x + rx, y);
  builder.Close();
}

// ---- styles ------------------------------------------------------------------

struct CPaintSpec {
  enum EKind { kNone, kColor, kCurrentColor, kReference };
  EKind kind = kNone;
  unsigned int rgb = 0;
  std::string id;
};

// A fill or stroke: "none", "currentColor", a reference to a gradient of
// this document ("url(#id)"; other documents are never fetched) or a colour.
// An invalid paint leaves the one the element inherited.
bool ParsePaint(std::string_view text, CPaintSpec& paint) {
  text = Trim(text);
  if (text == "none") {
    paint = CPaintSpec();
    return true;
  }
  if (text == "currentColor") {
    paint = CPaintSpec();
    paint.kind = CPaintSpec::kCurrentColor;
    return true;
  }
  if (text.substr(0, 4) == "url(") {
    size_t close = text.find(')');
    if (close == std::string_view::npos) return false;
    std::string_view ref = Trim(text.substr(4, close - 4));
    if (ref.size() >= 2 && (ref.front() == '\'' || ref.front() == '"') && ref.back() == ref.front())
      ref = ref.substr(1, ref.size() - 2);
    if (ref.empty() || ref[0] != '#') return false;
    paint = CPaintSpec();
    paint.kind = CPaintSpec::kReference;
    paint.id = std::string(ref.substr(1));
    return true;
  }
  unsigned int rgb = 0;
  if (!ParseColor(text, rgb)) return false;
  paint = CPaintSpec();
  paint.kind = CPaintSpec::kColor;
  paint.rgb = rgb;
  return true;
}

// The state that an element hands to its children.
struct CStyle {
  CMatrix xform = kIdentity;
  CPaintSpec fill{CPaintSpec::kColor, 0, {}};
  CPaintSpec stroke;
  unsigned int color = 0;  // currentColor
  double fillOpacity = 1.0;
  double strokeOpacity = 1.0;
  double opacity = 1.0;
  CLength strokeWidth{1.0, false};
  unsigned char fillRule = kNSVGFillRuleNonZero;
  bool displayed = true;
  bool visible = true;
};

// One property of a presentation attribute or of a style declaration. An
// invalid value leaves the property as it was.
void ApplyProperty(CStyle& style, std::string_view name, std::string_view value, double dpi) {
  value = Trim(value);
  std::string v(value);
  double number = 0.0;
  if (name == "fill") {
    ParsePaint(value, style.fill);
  } else if (name == "stroke") {
    ParsePaint(value, style.stroke);
  } else if (name == "color") {
    ParseColor(value, style.color);
  } else if (name == "fill-opacity") {
    if (ParseFraction(v.c_str(), number)) style.fillOpacity = Clamp01(number);
  } else if (name == "stroke-opacity") {
    if (ParseFraction(v.c_str(), number)) style.strokeOpacity = Clamp01(number);
  } else if (name == "opacity") {
    // Group opacity multiplies down to the shapes.
    if (ParseFraction(v.c_str(), number)) style.opacity *= Clamp01(number);
  } else if (name == "stroke-width") {
    CLength length;
    if (ParseLength(v.c_str(), dpi, length) && length.value >= 0.0) style.strokeWidth = length;
  } else if (name == "fill-rule") {
    if (value == "evenodd")
      style.fillRule = kNSVGFillRuleEvenOdd;
    else if (value == "nonzero")
      style.fillRule = kNSVGFillRuleNonZero;
  } else if (name == "display") {
    if (value == "none") style.displayed = false;
  } else if (name == "visibility") {
    if (value == "hidden" || value == "collapse")
      style.visible = false;
    else if (value == "visible")
      style.visible = true;
  }
}

// Calls `apply` (name, value) for every declaration of a style attribute.
template <class F>
void ForEachDeclaration(char const* text, F apply) {
  if (!text) return;
  std::string_view rest(text);
  while (!rest.empty()) {
    size_t end = rest.find(';');
    std::string_view declaration = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    apply(Trim(declaration.substr(0, colon)), Trim(declaration.substr(colon + 1)));
  }
}

// Presentation attributes first, then the style attribute, which wins.
void ApplyStyle(CStyle& style, XMLElement const& element, double dpi) {
  for (tinyxml2::XMLAttribute const* a = element.FirstAttribute(); a; a = a->Next()) {
    if (std::strcmp(a->Name(), "style") != 0) ApplyProperty(style, a->Name(), a->Value(), dpi);
  }
  ForEachDeclaration(element.Attribute("style"),
                     [&](std::string_view n, std::string_view v) { ApplyProperty(style, n, v, dpi); });
}

// The element's name without a namespace prefix.
std::string_view LocalName(XMLElement const& element) {
  std::string_view name(element.Name());
  size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// ---- the working image ---------------------------------------------------------

struct CWorkGradient {
  CMatrix toUser = kIdentity;  // from the gradient's own space
  double fx = 0.0, fy = 0.0;   // radial focal point, own space
  unsigned char spread = kNSVGSpreadPad;
  std::vector<NSVGGradientStop> stops;
};

struct CWorkPaint {
  unsigned char type = kNSVGPaintNone;
  unsigned int color = 0;
  std::shared_ptr<CWorkGradient> gradient;
};

struct CWorkShape {
  bool visible = true;
  CWorkPaint fill, stroke;
  double opacity = 1.0;
  double strokeWidth = 1.0;
  unsigned char fillRule = kNSVGFillRuleNonZero;
  std::vector<CWorkPath> paths;  // in the root's user space
};

unsigned int AlphaByte(double opacity) {
  return static_cast<unsigned int>(Clamp01(opacity) * 255.0 + 0.5);
}

// ---- gradients -----------------------------------------------------------------

struct CGradientSpec {
  bool radial = false;
  bool haveUnits = false, userSpace = false;
  bool haveTransform = false;
  CMatrix transform = kIdentity;
  bool haveSpread = false;
  unsigned char spread = kNSVGSpreadPad;
  // x1, y1, x2, y2 or cx, cy, r, fx, fy, each with its presence.
  std::array<char const*, 5> coords{};
  XMLElement const* stops = nullptr;
};

char const* Href(XMLElement const& element) {
  char const* href = element.Attribute("xlink:href");
  return href ? href : element.Attribute("href");
}

// ---- the document walk ---------------------------------------------------------

class CParser {
 public:
  explicit CParser(double dpi) : dpi_(dpi) {}

  // Gradients are found by id wherever they stand (before or after their
  // users), so the ids are collected before the shapes are walked; the walk
  // stops at the first limit passed, and Finish fits the result to its size.
  std::unique_ptr<NSVGImage> Parse(char const* text) {
    tinyxml2::XMLDocument document;
    if (document.Parse(text) != tinyxml2::XML_SUCCESS) return nullptr;
    // tinyxml2 accepts several top-level elements and text beside them;
    // a well-formed document has exactly one root element.
    XMLElement const* root = nullptr;
    for (tinyxml2::XMLNode const* node = document.FirstChild(); node; node = node->NextSibling()) {
      if (node->ToText()) return nullptr;
      if (XMLElement const* element = node->ToElement()) {
        if (root) return nullptr;
        root = element;
      }
    }
    if (!root || LocalName(*root) != "svg") return nullptr;
    CollectIds(*root, 0);
    ReadRootSize(*root);
    CStyle style;
    if (!WalkChildren(*root, style, 1)) return nullptr;
    return Finish();
  }

 private:
  void CollectIds(XMLElement const& element, int depth) {
    if (depth > kMaxNestingDepth) return;
    std::string_view name = LocalName(element);
    if (name == "linearGradient" || name == "radialGradient") {
      if (char const* id = element.Attribute("id")) gradients_.emplace(id, &element);
    }
    for (XMLElement const* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
      CollectIds(*child, depth + 1);
  }

  // The picture's size (percentages have no reference at the root and are
  // left out) and the view box it shows; a view box without area is ignored,
  // as a division by its size would follow.
  void ReadRootSize(XMLElement const& root) {
    CLength length;
    if (ParseLength(root.Attribute("width"), dpi_, length) && !length.percent) width_ = length.value;
    if (ParseLength(root.Attribute("height"), dpi_, length) && !length.percent) height_ = length.value;
    if (char const* viewBox = root.Attribute("viewBox")) {
      char const* s = viewBox;
      double v[4];
      bool ok = true;
      for (int i = 0; i < 4 && ok; ++i) {
        SkipCommaSpaces(s);
        ok = ParseNumber(s, v[i]);
      }
      if (ok && v[2] > 0.0 && v[3] > 0.0) {
        viewX_ = v[0];
        viewY_ = v[1];
        viewWidth_ = v[2];
        viewHeight_ = v[3];
      }
    }
    if (char const* aspect = root.Attribute("preserveAspectRatio")) ReadAspect(aspect);
    viewport_.width = viewWidth_ > 0.0 ? viewWidth_ : width_;
    viewport_.height = viewHeight_ > 0.0 ? viewHeight_ : height_;
  }

  void ReadAspect(char const* text) {
    std::string_view s = Trim(text);
    if (s.substr(0, 5) == "defer") s = Trim(s.substr(5));
    if (s.substr(0, 4) == "none") {
      alignNone_ = true;
      return;
    }
    if (s.size() >= 8) {
      std::string_view x = s.substr(1, 3), y = s.substr(5, 3);
      alignX_ = x == "Min" ? 0 : x == "Max" ? 2 : 1;
      alignY_ = y == "Min" ? 0 : y == "Max" ? 2 : 1;
    }
    slice_ = s.find("slice") != std::string_view::npos;
  }

  // False when the image went over its limits.
  bool WalkChildren(XMLElement const& parent, CStyle const& style, int depth) {
    if (depth > kMaxNestingDepth) return false;
    for (XMLElement const* child = parent.FirstChildElement(); child; child = child->NextSiblingElement()) {
      if (!WalkElement(*child, style, depth)) return false;
    }
    return true;
  }

  bool WalkElement(XMLElement const& element, CStyle const& parentStyle, int depth) {
    std::string_view name = LocalName(element);
    bool group = name == "g" || name == "svg" || name == "a" || name == "switch";
    bool shape = name == "path" || name == "rect" || name == "circle" || name == "ellipse" ||
                 name == "line" || name == "polyline" || name == "polygon";
    // Everything else (defs, gradients, symbols, masks, text, ...) is not drawn.
    if (!group && !shape) return true;
    CStyle style = parentStyle;
    style.xform = Concat(parentStyle.xform, ParseTransform(element.Attribute("transform")));
    ApplyStyle(style, element, dpi_);
    if (group) return WalkChildren(element, style, depth + 1);
    return AddShape(element, name, style);
  }

  double Coordinate(XMLElement const& element, char const* attribute, EAxis axis, double fallback = 0.0) {
    CLength length;
    if (!ParseLength(element.Attribute(attribute), dpi_, length)) return fallback;
    return Resolve(length, viewport_, axis);
  }

  // Turns one shape element into paths in the root's user space, with its
  // paints resolved. Geometry that draws nothing (a rectangle or circle
  // without area) adds no shape; missing rectangle radii follow each other
  // and are clamped to half the side. False when the point budget is spent.
  bool AddShape(XMLElement const& element, std::string_view name, CStyle const& style) {
    CPathBuilder builder(budget_);
    if (name == "path") {
      ParsePathData(element.Attribute("d"), builder);
    } else if (name == "rect") {
      double x = Coordinate(element, "x", EAxis::kX), y = Coordinate(element, "y", EAxis::kY);
      double w = Coordinate(element, "width", EAxis::kX), h = Coordinate(element, "height", EAxis::kY);
      double rx = Coordinate(element, "rx", EAxis::kX, -1.0), ry = Coordinate(element, "ry", EAxis::kY, -1.0);
      if (rx < 0.0) rx = ry;
      if (ry < 0.0) ry = rx;
      rx = std::clamp(rx, 0.0, std::max(w / 2.0, 0.0));
      ry = std::clamp(ry, 0.0, std::max(h / 2.0, 0.0));
      if (w > 0.0 && h > 0.0) AddRectangle(builder, x, y, w, h, rx, ry);
    } else if (name == "circle") {
      double r = Coordinate(element, "r", EAxis::kOther);
      if (r > 0.0)
        AddEllipse(builder, Coordinate(element, "cx", EAxis::kX), Coordinate(element, "cy", EAxis::kY), r, r);
    } else if (name == "ellipse") {
      double rx = Coordinate(element, "rx", EAxis::kX), ry = Coordinate(element, "ry", EAxis::kY);
      if (rx > 0.0 && ry > 0.0)
        AddEllipse(builder, Coordinate(element, "cx", EAxis::kX), Coordinate(element, "cy", EAxis::kY), rx,
                   ry);
    } else if (name == "line") {
      builder.MoveTo(Coordinate(element, "x1", EAxis::kX), Coordinate(element, "y1", EAxis::kY));
      builder.LineTo(Coordinate(element, "x2", EAxis::kX), Coordinate(element, "y2", EAxis::kY));
    } else {
      ParsePoints(element.Attribute("points"), builder, name == "polygon");
    }
    if (builder.Overflowed()) return false;
    std::vector<CWorkPath> paths = builder.TakePaths();
    if (paths.empty()) return true;

    // Local bounds (for gradients in bounding-box units), then the paths go
    // to the root's user space.
    double bounds[4] = {paths[0].pts[0], paths[0].pts[1], paths[0].pts[0], paths[0].pts[1]};
    for (CWorkPath& path : paths) {
      for (size_t i = 0; i + 1 < path.pts.size(); i += 2) {
        bounds[0] = std::min(bounds[0], path.pts[i]);
        bounds[1] = std::min(bounds[1], path.pts[i + 1]);
        bounds[2] = std::max(bounds[2], path.pts[i]);
        bounds[3] = std::max(bounds[3], path.pts[i + 1]);
        Apply(style.xform, path.pts[i], path.pts[i + 1]);
      }
    }

    CWorkShape shape;
    shape.visible = style.displayed && style.visible;
    shape.opacity = style.opacity;
    shape.fillRule = style.fillRule;
    shape.strokeWidth = Resolve(style.strokeWidth, viewport_, EAxis::kOther) * AverageScale(style.xform);
    shape.fill = MakePaint(style.fill, style.color, style.fillOpacity, style.xform, bounds);
    shape.stroke = MakePaint(style.stroke, style.color, style.strokeOpacity, style.xform, bounds);
    shape.paths = std::move(paths);
    shapes_.push_back(std::move(shape));
    return !stopsOverflow_;
  }

  CWorkPaint MakePaint(CPaintSpec const& spec, unsigned int currentColor, double opacity,
                       CMatrix const& xform, double const* bounds) {
    CWorkPaint paint;
    switch (spec.kind) {
      case CPaintSpec::kNone:
        break;
      case CPaintSpec::kColor:
      case CPaintSpec::kCurrentColor:
        paint.type = kNSVGPaintColor;
        paint.color =
            (spec.kind == CPaintSpec::kColor ? spec.rgb : currentColor) | (AlphaByte(opacity) << 24);
        break;
      case CPaintSpec::kReference:
        paint.gradient = MakeGradient(spec.id, xform, bounds, opacity, paint.type);
        break;
    }
    return paint;
  }

  // Resolves the gradient `id` and its href chain: each attribute comes from
  // the first gradient of the chain that has it, the stops from the first
  // that has any. Null (paint none) when the id names no gradient.
  std::shared_ptr<CWorkGradient> MakeGradient(std::string const& id, CMatrix const& xform,
                                              double const* bounds, double opacity, unsigned char& type) {
    auto found = gradients_.find(id);
    if (found == gradients_.end()) return nullptr;
    CGradientSpec spec;
    spec.radial = LocalName(*found->second) == "radialGradient";
    static char const* const kLinearNames[] = {"x1", "y1", "x2", "y2", nullptr};
    static char const* const kRadialNames[] = {"cx", "cy", "r", "fx", "fy"};
    char const* const* names = spec.radial ? kRadialNames : kLinearNames;
    XMLElement const* element = found->second;
    // The chain is followed a bounded number of links, so that gradients
    // referring to each other cannot loop.
    for (int link = 0; element && link < kMaxGradientLinks; ++link) {
      for (int i = 0; i < 5; ++i) {
        if (names[i] && !spec.coords[i]) spec.coords[i] = element->Attribute(names[i]);
      }
      if (!spec.haveUnits) {
        if (char const* units = element->Attribute("gradientUnits")) {
          spec.haveUnits = true;
          spec.userSpace = std::strcmp(units, "userSpaceOnUse") == 0;
        }
      }
      if (!spec.haveTransform) {
        if (char const* t = element->Attribute("gradientTransform")) {
          spec.haveTransform = true;
          spec.transform = ParseTransform(t);
        }
      }
      if (!spec.haveSpread) {
        if (char const* spread = element->Attribute("spreadMethod")) {
          spec.haveSpread = true;
          spec.spread = std::strcmp(spread, "reflect") == 0  ? kNSVGSpreadReflect
                        : std::strcmp(spread, "repeat") == 0 ? kNSVGSpreadRepeat
                                                             : kNSVGSpreadPad;
        }
      }
      if (!spec.stops && element->FirstChildElement("stop")) spec.stops = element;
      char const* href = Href(*element);
      element = nullptr;
      if (href && href[0] == '#') {
        auto next = gradients_.find(href + 1);
        if (next != gradients_.end()) element = next->second;
      }
    }

    auto gradient = std::make_shared<CWorkGradient>();
    gradient->spread = spec.spread;
    if (spec.stops) ReadStops(*spec.stops, opacity, gradient->stops);

    // Coordinates: in bounding-box units plain numbers and percentages are
    // fractions of the shape's box; in user space they are lengths.
    CViewport unitBox{1.0, 1.0};
    CViewport const& reference = spec.userSpace ? viewport_ : unitBox;
    auto coord = [&](int i, char const* fallback) {
      CLength length;
      if (!ParseLength(spec.coords[i], dpi_, length) && !ParseLength(fallback, dpi_, length)) return 0.0;
      EAxis axis = (i == 0 || (!spec.radial && i == 2) || (spec.radial && i == 3)) ? EAxis::kX
                   : (i == 2 && spec.radial)                                       ? EAxis::kOther
                                                                                   : EAxis::kY;
      return Resolve(length, reference, axis);
    };
    CMatrix align;
    if (spec.radial) {
      double cx = coord(0, "50%"), cy = coord(1, "50%"), r = coord(2, "50%");
      double fx = spec.coords[3] ? coord(3, nullptr) : cx;
      double fy = spec.coords[4] ? coord(4, nullptr) : cy;
      align = {r, 0, 0, r, cx, cy};
      if (r > 0.0) {
        gradient->fx = (fx - cx) / r;
        gradient->fy = (fy - cy) / r;
      }
      type = kNSVGPaintRadialGradient;
    } else {
      double x1 = coord(0, "0%"), y1 = coord(1, "0%"), x2 = coord(2, "100%"), y2 = coord(3, "0%");
      double dx = x2 - x1, dy = y2 - y1;
      align = {dy, -dx, dx, dy, x1, y1};
      type = kNSVGPaintLinearGradient;
    }
    // The gradient's own space (the unit line or circle) maps to the shape
    // through its alignment, its gradientTransform, the bounding box when in
    // box units, and the shape's transform, in that order.
    CMatrix toShape = Concat(spec.transform, align);
    if (!spec.userSpace) {
      CMatrix box = {bounds[2] - bounds[0], 0, 0, bounds[3] - bounds[1], bounds[0], bounds[1]};
      toShape = Concat(box, toShape);
    }
    gradient->toUser = Concat(xform, toShape);
    return gradient;
  }

  // Offsets are clamped to 0..1 and never go back; stop-opacity and the
  // paint's own opacity go into each stop's alpha.
  // Every shape gets its own copy of its gradients' stops, so stops count
  // against the point budget: many shapes sharing a gradient of many stops
  // cannot multiply into unbounded memory.
  void ReadStops(XMLElement const& gradient, double opacity, std::vector<NSVGGradientStop>& stops) {
    float last = 0.0f;
    for (XMLElement const* stop = gradient.FirstChildElement("stop"); stop;
         stop = stop->NextSiblingElement("stop")) {
      if (--budget_ < 0) {
        stopsOverflow_ = true;
        return;
      }
      double offset = 0.0;
      ParseFraction(stop->Attribute("offset"), offset);
      unsigned int rgb = 0;
      double stopOpacity = 1.0;
      auto apply = [&](std::string_view name, std::string_view value) {
        double number = 0.0;
        if (name == "stop-color")
          ParseColor(value, rgb);
        else if (name == "stop-opacity" && ParseFraction(std::string(value).c_str(), number))
          stopOpacity = Clamp01(number);
      };
      for (tinyxml2::XMLAttribute const* a = stop->FirstAttribute(); a; a = a->Next())
        apply(a->Name(), a->Value());
      ForEachDeclaration(stop->Attribute("style"), apply);
      NSVGGradientStop out;
      out.offset = std::max(last, static_cast<float>(Clamp01(offset)));
      out.color = rgb | (AlphaByte(stopOpacity * opacity) << 24);
      last = out.offset;
      stops.push_back(out);
    }
  }

  // ---- fitting the picture to its size ----

  static double Align(double content, double container, int align) {
    if (align == 0) return 0.0;
    if (align == 2) return container - content;
    return (container - content) * 0.5;
  }

  // Fits the picture to its size: a missing view box is the image's size,
  // else the bounds of the shapes; a missing size is the view box's. The
  // view box is then scaled (uniformly unless preserveAspectRatio is
  // "none", to fit or, with "slice", to fill) and aligned, and every point
  // and paint goes to single precision; a value a float cannot hold fails
  // the whole picture rather than drawing it wrong.
  std::unique_ptr<NSVGImage> Finish() {
    // A missing viewBox is the image's size, else the bounds of the shapes.
    double bounds[4] = {0, 0, 0, 0};
    bool first = true;
    for (CWorkShape const& shape : shapes_) {
      for (CWorkPath const& path : shape.paths) {
        for (size_t i = 0; i + 1 < path.pts.size(); i += 2) {
          double x = path.pts[i], y = path.pts[i + 1];
          if (first) {
            bounds[0] = bounds[2] = x;
            bounds[1] = bounds[3] = y;
            first = false;
          }
          bounds[0] = std::min(bounds[0], x);
          bounds[1] = std::min(bounds[1], y);
          bounds[2] = std::max(bounds[2], x);
          bounds[3] = std::max(bounds[3], y);
        }
      }
    }
    if (viewWidth_ <= 0.0) {
      if (width_ > 0.0) {
        viewWidth_ = width_;
      } else {
        viewX_ = bounds[0];
        viewWidth_ = bounds[2] - bounds[0];
      }
    }
    if (viewHeight_ <= 0.0) {
      if (height_ > 0.0) {
        viewHeight_ = height_;
      } else {
        viewY_ = bounds[1];
        viewHeight_ = bounds[3] - bounds[1];
      }
    }
    if (width_ <= 0.0) width_ = viewWidth_;
    if (height_ <= 0.0) height_ = viewHeight_;

    double tx = -viewX_, ty = -viewY_;
    double sx = viewWidth_ > 0.0 ? width_ / viewWidth_ : 0.0;
    double sy = viewHeight_ > 0.0 ? height_ / viewHeight_ : 0.0;
    if (!alignNone_ && sx > 0.0 && sy > 0.0) {
      sx = sy = slice_ ? std::max(sx, sy) : std::min(sx, sy);
      tx += Align(viewWidth_ * sx, width_, alignX_) / sx;
      ty += Align(viewHeight_ * sy, height_, alignY_) / sy;
    }
    CMatrix view = {sx, 0, 0, sy, tx * sx, ty * sy};
    double averageScale = (sx + sy) / 2.0;

    auto image = std::make_unique<NSVGImage>();
    bool ok = ToFloat(width_, image->width) && ToFloat(height_, image->height);
    image->shapes.reserve(shapes_.size());
    for (CWorkShape& work : shapes_) {
      if (!ok) break;
      NSVGShape& shape = image->shapes.emplace_back();
      shape.flags = work.visible ? kNSVGFlagsVisible : 0;
      shape.fillRule = work.fillRule;
      ok = ToFloat(work.opacity, shape.opacity) &&
           ToFloat(work.strokeWidth * averageScale, shape.strokeWidth) &&
           FinishPaint(work.fill, view, shape.fill) && FinishPaint(work.stroke, view, shape.stroke);
      for (CWorkPath const& path : work.paths) {
        NSVGPath& out = shape.paths.emplace_back();
        out.closed = path.closed;
        out.pts.resize(path.pts.size());
        for (size_t i = 0; ok && i + 1 < path.pts.size(); i += 2) {
          double x = path.pts[i], y = path.pts[i + 1];
          Apply(view, x, y);
          ok = ToFloat(x, out.pts[i]) && ToFloat(y, out.pts[i + 1]);
        }
      }
    }
    if (!ok) return nullptr;
    return image;
  }

  static bool ToFloat(double value, float& out) {
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(value);
    return true;
  }

  // Stores the inverse of the gradient's transform (user space into the
  // gradient's space) in single precision. A gradient without stops paints
  // nothing; one whose geometry collapses (a line of zero length, a radius of
  // 0) paints the colour of its last stop.
  static bool FinishPaint(CWorkPaint const& work, CMatrix const& view, NSVGPaint& paint) {
    paint.type = work.type;
    paint.color = work.color;
    if (!work.gradient) return true;
    CWorkGradient const& g = *work.gradient;
    if (g.stops.empty()) {
      paint.type = kNSVGPaintNone;
      return true;
    }
    CMatrix m = Concat(view, g.toUser);
    double det = m[0] * m[3] - m[2] * m[1];
    double inv = det != 0.0 ? 1.0 / det : 0.0;
    CMatrix inverse = {m[3] * inv,
                       -m[1] * inv,
                       -m[2] * inv,
                       m[0] * inv,
                       (m[2] * m[5] - m[3] * m[4]) * inv,
                       (m[1] * m[4] - m[0] * m[5]) * inv};
    bool finite = det != 0.0;
    for (double v : inverse)
      finite = finite && std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
    if (!finite) {
      paint.type = kNSVGPaintColor;
      paint.color = g.stops.back().color;
      return true;
    }
    auto gradient = std::make_shared<NSVGGradient>();
    for (int i = 0; i < 6; ++i) {
      if (!ToFloat(inverse[i], gradient->xform[i])) return false;
    }
    if (!ToFloat(g.fx, gradient->fx) || !ToFloat(g.fy, gradient->fy)) return false;
    gradient->spread = g.spread;
    gradient->stops = g.stops;
    paint.gradient = std::move(gradient);
    return true;
  }

  double dpi_;
  long budget_ = kMaxPointCount;
  bool stopsOverflow_ = false;
  std::unordered_map<std::string, XMLElement const*> gradients_;
  std::vector<CWorkShape> shapes_;
  CViewport viewport_;
  double width_ = 0.0, height_ = 0.0;
  double viewX_ = 0.0, viewY_ = 0.0, viewWidth_ = 0.0, viewHeight_ = 0.0;
  int alignX_ = 1, alignY_ = 1;
  bool alignNone_ = false;
  bool slice_ = false;
};

}  // namespace

std::unique_ptr<NSVGImage> Parse(char const* text, double dpi) {
  if (!text) return nullptr;
  return CParser(dpi).Parse(text);
}

}  // namespace Omber::Graphics::SVGParser

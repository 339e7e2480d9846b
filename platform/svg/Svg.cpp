/*
 * Reads an SVG text once into a flat list of drawing operations and replays that list at whatever
 * pixel size is asked for. Document::Parse takes the view box from the root element and walks the
 * tree with Collect, which hands style and transform down and brackets translucent elements
 * between PushLayer and PopLayer. RenderScaled maps the view box to pixels, paints the shapes into
 * premultiplied float buffers, one per open layer, and packs the result into 32-bit pixels, which
 * RenderBitmap and Draw pass on to GDI. Unreadable input surfaces as EConvertError from Parse,
 * whereas a std::exception during drawing yields an empty picture.
 */
#include "platform/svg/Svg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>

#include "platform/runtime/Exceptions.h"
#include "platform/svg/Geometry.h"
#include "platform/svg/Paint.h"
#include "platform/svg/Raster.h"
#include "platform/svg/Xml.h"

namespace svg {

// One shape with all it needs to be drawn, independent of the XML tree, which is gone once Parse
// returns. The path is in the element's own coordinates and `ctm` takes it to those of the root.
// An absent colour means that part is not painted.
struct Shape {
    Path path;
    Matrix ctm;
    std::optional<Color> fill;  // alpha includes fill-opacity
    std::optional<Color> stroke;
    FillRule fillRule = FillRule::NonZero;
    StrokeStyle strokeStyle;
};

// `shape` is filled in only for Draw, and `opacity` takes effect when PopLayer blends the layer.
// Collect adds pushes and pops in pairs, properly nested.
struct DrawOp {
    enum Kind { Draw, PushLayer, PopLayer } kind;
    Shape shape;
    float opacity = 1;
};

struct DrawList {
    std::vector<DrawOp> ops;
    double vbX = 0, vbY = 0, vbW = 0, vbH = 0;  // vbW 0: no view box
    // The share of the spare room that goes before the picture: 0 puts it at the left or top, 0.5
    // in the middle, 1 at the right or bottom.
    double alignX = 0.5, alignY = 0.5;
    bool stretch = false, slice = false;
};

namespace {

// Paint of fill or stroke as inherited: a colour, "none", or the current colour.
struct PaintSpec {
    enum Kind { None, Solid, Current } kind = None;
    Color color;
};

// The properties that children inherit, with their initial values. Opacity, display and transform
// belong to a single element and are therefore handled in Collect.
struct Style {
    PaintSpec fill{PaintSpec::Solid, {0, 0, 0, 1}};
    PaintSpec stroke;
    Color color{0, 0, 0, 1};
    float fillOpacity = 1, strokeOpacity = 1;
    FillRule fillRule = FillRule::NonZero;
    StrokeStyle strokeStyle;
    bool visible = true;
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A length in user units: a number with an absolute unit or none. Relative units are not drawn.
std::optional<double> Length(std::string_view text) {
    text = Trim(text);
    std::vector<double> n = ParseNumberList(text);
    if (n.empty()) return std::nullopt;
    // The unit starts at the first character that cannot be part of a number: "12pt" gives 12 * 96
    // / 72 = 16. The "e" of "2em" counts as number text, but the remaining "m" is not in the
    // table, so the length is still refused.
    std::size_t end = text.find_first_not_of("0123456789+-.eE");
    std::string_view unit = end == std::string_view::npos ? std::string_view{} : Trim(text.substr(end));
    static constexpr struct { std::string_view unit; double factor; } units[] = {
        {"", 1}, {"px", 1}, {"pt", 96.0 / 72}, {"pc", 16}, {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96}};
    for (const auto& u : units)
        if (unit == u.unit) return n[0] * u.factor;
    return std::nullopt;
}

std::optional<float> Opacity(std::string_view text) {
    text = Trim(text);
    std::vector<double> n = ParseNumberList(text);
    if (n.empty()) return std::nullopt;
    // "50%" and "0.5" both give 0.5; values out of range are clamped, not refused.
    double v = !text.empty() && text.back() == '%' ? n[0] / 100 : n[0];
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

std::optional<PaintSpec> ParsePaint(std::string_view text) {
    text = Trim(text);
    // Gradients and patterns are not drawn; their fallback colour is, else nothing. A fallback
    // may itself be a reference, so the chain is walked in a loop, not by recursion.
    bool reference = false;
    while (text.substr(0, 4) == "url(") {
        std::size_t close = text.find(')');
        // An unclosed first reference is an error and yields nothing, so the caller keeps its old
        // paint; after a complete reference it only means that no fallback is usable.
        if (close == std::string_view::npos) return reference ? std::optional<PaintSpec>(PaintSpec{}) : std::nullopt;
        reference = true;
        text = Trim(text.substr(close + 1));
    }
    if (text == "none") return PaintSpec{};
    // Kept as a marker instead of a colour, so that Resolve takes the `color` in force at the
    // element that is drawn, whatever the order of the attributes.
    if (text == "currentColor") return PaintSpec{PaintSpec::Current, {}};
    if (auto c = ParseColor(text)) return PaintSpec{PaintSpec::Solid, *c};
    if (reference) return PaintSpec{};
    return std::nullopt;
}

// Unknown names are ignored, so any attribute may be passed in. Apart from visibility, a value
// that cannot be read leaves its field as it was.
void ApplyProperty(Style& st, std::string_view name, std::string_view value) {
    value = Trim(value);
    if (value == "inherit") return;
    if (name == "fill") {
        if (auto p = ParsePaint(value)) st.fill = *p;
    } else if (name == "stroke") {
        if (auto p = ParsePaint(value)) st.stroke = *p;
    } else if (name == "color") {
        if (auto c = ParseColor(value)) st.color = *c;
    } else if (name == "fill-opacity") {
        if (auto o = Opacity(value)) st.fillOpacity = *o;
    } else if (name == "stroke-opacity") {
        if (auto o = Opacity(value)) st.strokeOpacity = *o;
    } else if (name == "fill-rule") {
        if (value == "evenodd") st.fillRule = FillRule::EvenOdd;
        else if (value == "nonzero") st.fillRule = FillRule::NonZero;
    } else if (name == "stroke-width") {
        if (auto w = Length(value); w && *w >= 0) st.strokeStyle.width = *w;
    } else if (name == "stroke-linecap") {
        if (value == "butt") st.strokeStyle.cap = LineCap::Butt;
        else if (value == "round") st.strokeStyle.cap = LineCap::Round;
        else if (value == "square") st.strokeStyle.cap = LineCap::Square;
    } else if (name == "stroke-linejoin") {
        // The two other kinds of miter are drawn as a plain miter.
        if (value == "miter" || value == "miter-clip" || value == "arcs") st.strokeStyle.join = LineJoin::Miter;
        else if (value == "round") st.strokeStyle.join = LineJoin::Round;
        else if (value == "bevel") st.strokeStyle.join = LineJoin::Bevel;
    } else if (name == "stroke-miterlimit") {
        // The ratio of miter length to stroke width is never below 1, so a smaller limit has no
        // meaning and is ignored.
        if (auto w = Length(value); w && *w >= 1) st.strokeStyle.miterLimit = *w;
    } else if (name == "visibility") {
        // Anything but "visible" hides, including "hidden" and "collapse". Collect tests this at
        // shapes only, so a child of a hidden group can make itself visible again.
        st.visible = value == "visible";
    }
}

// Attributes first, then the declarations of "style", which win.
void ApplyStyle(Style& st, const xml::Element& e) {
    for (const auto& [key, value] : e.attributes) ApplyProperty(st, key, value);
    if (const std::string* style = e.Attribute("style")) {
        std::string_view rest = *style;
        while (!rest.empty()) {
            // "fill:red;stroke:blue" is cut into two declarations; the last needs no semicolon,
            // and one without a colon is skipped. Later declarations overwrite earlier ones.
            std::size_t semi = rest.find(';');
            std::string_view decl = rest.substr(0, semi);
            rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
            std::size_t colon = decl.find(':');
            if (colon != std::string_view::npos) ApplyProperty(st, Trim(decl.substr(0, colon)), decl.substr(colon + 1));
        }
    }
}

// Looks up a property on this element alone, for those that are not inherited. As in ApplyStyle, a
// declaration in "style" beats the attribute and the last one counts.
std::optional<std::string> StyleValue(const xml::Element& e, std::string_view name) {
    std::optional<std::string> result;
    if (const std::string* v = e.Attribute(name)) result = *v;
    if (const std::string* style = e.Attribute("style")) {
        std::string_view rest = *style;
        while (!rest.empty()) {
            std::size_t semi = rest.find(';');
            std::string_view decl = rest.substr(0, semi);
            rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
            std::size_t colon = decl.find(':');
            if (colon != std::string_view::npos && Trim(decl.substr(0, colon)) == name)
                result = std::string(Trim(decl.substr(colon + 1)));
        }
    }
    return result;
}

// The fallback serves both for a missing attribute and for one Length refuses, such as a
// percentage.
double Attr(const xml::Element& e, const char* name, double fallback = 0) {
    const std::string* v = e.Attribute(name);
    if (!v) return fallback;
    return Length(*v).value_or(fallback);
}

// Two half turns, because an SVG arc whose end equals its start draws nothing.
void Ellipse(Path& p, double cx, double cy, double rx, double ry) {
    p.push_back({PathSegment::Move, {}, {}, {cx + rx, cy}});
    AppendArc(p, {cx + rx, cy}, rx, ry, 0, false, true, {cx - rx, cy});
    AppendArc(p, {cx - rx, cy}, rx, ry, 0, false, true, {cx + rx, cy});
    p.push_back({PathSegment::Close, {}, {}, {cx + rx, cy}});
}

Path RectPath(const xml::Element& e) {
    Path p;
    double x = Attr(e, "x"), y = Attr(e, "y"), w = Attr(e, "width"), h = Attr(e, "height");
    if (!(w > 0 && h > 0)) return p;
    const std::string* rxText = e.Attribute("rx");
    const std::string* ryText = e.Attribute("ry");
    // -1 marks a radius that is missing or unreadable; negative radii from the text are treated
    // alike.
    double rx = Attr(e, "rx", -1), ry = Attr(e, "ry", -1);
    // A radius given alone serves for both axes: ry = 5 without rx makes both 5. Each is then
    // limited to half its side, so a width of 20 turns rx 15 into 10.
    if (!rxText || rx < 0) rx = ryText && ry >= 0 ? ry : 0;
    if (!ryText || ry < 0) ry = rx;
    rx = std::min(rx, w / 2);
    ry = std::min(ry, h / 2);
    auto move = [&](double px, double py) { p.push_back({PathSegment::Move, {}, {}, {px, py}}); };
    auto line = [&](double px, double py) { p.push_back({PathSegment::Line, {}, {}, {px, py}}); };
    // One zero radius is enough for square corners.
    if (rx <= 0 || ry <= 0) {
        move(x, y), line(x + w, y), line(x + w, y + h), line(x, y + h);
    } else {
        // Goes round in the direction right, down, left, up, with a quarter arc after each side
        // that starts where the side ended.
        move(x + rx, y);
        line(x + w - rx, y);
        AppendArc(p, {x + w - rx, y}, rx, ry, 0, false, true, {x + w, y + ry});
        line(x + w, y + h - ry);
        AppendArc(p, {x + w, y + h - ry}, rx, ry, 0, false, true, {x + w - rx, y + h});
        line(x + rx, y + h);
        AppendArc(p, {x + rx, y + h}, rx, ry, 0, false, true, {x, y + h - ry});
        line(x, y + ry);
        AppendArc(p, {x, y + ry}, rx, ry, 0, false, true, {x + rx, y});
    }
    p.push_back({PathSegment::Close, {}, {}, {x, y}});
    return p;
}

Path PointsPath(const xml::Element& e, bool close) {
    Path p;
    const std::string* text = e.Attribute("points");
    if (!text) return p;
    std::vector<double> n = ParseNumberList(*text);
    // Numbers are taken in pairs, and an odd one at the end is dropped: five numbers give two
    // points.
    for (std::size_t i = 0; i + 1 < n.size(); i += 2)
        p.push_back({i == 0 ? PathSegment::Move : PathSegment::Line, {}, {}, {n[i], n[i + 1]}});
    if (close && !p.empty()) p.push_back({PathSegment::Close, {}, {}, p.front().p3});
    return p;
}

// No value means the element is not a shape at all; an empty path means a shape with nothing to
// draw, such as a circle without a radius. Collect draws neither.
std::optional<Path> ShapePath(const xml::Element& e) {
    const std::string& n = e.name;
    if (n == "path") {
        const std::string* d = e.Attribute("d");
        return d ? ParsePathData(*d) : Path{};
    }
    if (n == "rect") return RectPath(e);
    if (n == "circle" || n == "ellipse") {
        Path p;
        double rx = n == "circle" ? Attr(e, "r") : Attr(e, "rx"), ry = n == "circle" ? rx : Attr(e, "ry");
        if (rx > 0 && ry > 0) Ellipse(p, Attr(e, "cx"), Attr(e, "cy"), rx, ry);
        return p;
    }
    if (n == "line")
        return Path{{PathSegment::Move, {}, {}, {Attr(e, "x1"), Attr(e, "y1")}},
                    {PathSegment::Line, {}, {}, {Attr(e, "x2"), Attr(e, "y2")}}};
    if (n == "polyline") return PointsPath(e, false);
    if (n == "polygon") return PointsPath(e, true);
    return std::nullopt;
}

std::optional<Color> Resolve(const PaintSpec& p, const Style& st, float opacity) {
    if (p.kind == PaintSpec::None) return std::nullopt;
    Color c = p.kind == PaintSpec::Current ? st.color : p.color;
    c.a *= opacity;
    // A fully transparent paint counts as none, which lets Collect drop shapes that would leave no
    // mark.
    if (c.a <= 0) return std::nullopt;
    return c;
}

// Collect goes down only into these. Other elements that are not shapes either, such as "defs" or
// "symbol", end the walk, so the shapes inside them are not drawn.
bool IsContainer(const std::string& n) { return n == "svg" || n == "g" || n == "a" || n == "switch"; }

// `st` is taken by value: what this element changes reaches its descendants but not its siblings.
// `parent` maps the parent's coordinates to those of the root.
void Collect(const xml::Element& e, Style st, const Matrix& parent, DrawList& list, bool root) {
    if (StyleValue(e, "display") == std::optional<std::string>("none")) return;
    Matrix ctm = parent;
    if (const std::string* t = e.Attribute("transform")) {
        Matrix m;
        // A transform that cannot be read drops the element with everything below it.
        if (!ParseTransform(*t, m)) return;
        // The element's own transform is the right factor, so it acts on a point before those of
        // its ancestors.
        ctm = parent * m;
    }
    if (e.name == "svg" && !root) ctm = ctm * Matrix::Translate(Attr(e, "x"), Attr(e, "y"));
    ApplyStyle(st, e);
    float opacity = 1;
    if (auto o = StyleValue(e, "opacity"))
        if (auto v = Opacity(*o)) opacity = *v;
    if (opacity <= 0) return;
    // Opacity applies to the element as a whole. Without a layer, two overlapping children of a
    // group at 0.5, or the fill and stroke of one shape, would show through each other.
    const bool layer = opacity < 1;

    if (IsContainer(e.name)) {
        if (layer) list.ops.push_back({DrawOp::PushLayer, {}, opacity});
        for (const auto& child : e.children) Collect(*child, st, ctm, list, false);
        if (layer) list.ops.push_back({DrawOp::PopLayer, {}, opacity});
        return;
    }
    std::optional<Path> path = ShapePath(e);
    if (!path || path->empty() || !st.visible) return;
    Shape s{std::move(*path), ctm, Resolve(st.fill, st, st.fillOpacity), Resolve(st.stroke, st, st.strokeOpacity),
            st.fillRule, st.strokeStyle};
    // Tested before the layer is pushed, so an unpainted shape costs no buffer when rendering.
    if (!s.fill && !(s.stroke && s.strokeStyle.width > 0)) return;
    if (layer) list.ops.push_back({DrawOp::PushLayer, {}, opacity});
    list.ops.push_back({DrawOp::Draw, std::move(s), 1});
    if (layer) list.ops.push_back({DrawOp::PopLayer, {}, opacity});
}

void ReadViewport(const xml::Element& root, DrawList& list) {
    if (const std::string* vb = root.Attribute("viewBox")) {
        std::vector<double> n = ParseNumberList(*vb);
        // A view box with the wrong count of numbers or without a positive size is ignored, and
        // width and height then stand in for it with the origin at 0.
        if (n.size() == 4 && n[2] > 0 && n[3] > 0) list.vbX = n[0], list.vbY = n[1], list.vbW = n[2], list.vbH = n[3];
    }
    if (list.vbW == 0) {
        double w = Attr(root, "width"), h = Attr(root, "height");
        // If these are missing too, vbW stays 0 and RenderScaled draws one user unit as one pixel.
        if (w > 0 && h > 0) list.vbW = w, list.vbH = h;
    }
    if (const std::string* par = root.Attribute("preserveAspectRatio")) {
        std::string_view a = Trim(*par);
        if (a.substr(0, 5) == "none") {
            list.stretch = true;
        } else if (a.size() >= 8) {
            // The text is cut at fixed places: "xMidYMin" gives "Mid" and "Min", hence 0.5 and 0.
            // The length check above keeps both cuts within the text.
            auto align = [](std::string_view s) { return s == "Min" ? 0.0 : s == "Max" ? 1.0 : 0.5; };
            list.alignX = align(a.substr(1, 3));
            list.alignY = align(a.substr(5, 3));
            list.slice = a.find("slice") != std::string_view::npos;
        }
    }
}

using Buffer = std::vector<float>;  // premultiplied r, g, b, a per pixel

// Blends a colour over the buffer and premultiplies it on the way. The mask must be as wide as the
// buffer, since its coverage is walked as one run starting at row `top`. For example, alpha 0.5 on
// a half covered pixel gives sa = 0.25, and 0.75 of what was there stays.
void Paint(Buffer& dst, const Mask& mask, const Color& c) {
    const std::size_t offset = static_cast<std::size_t>(mask.top) * mask.width;
    for (std::size_t i = 0; i < mask.coverage.size(); ++i) {
        float sa = c.a * mask.coverage[i];
        if (sa <= 0) continue;
        float* d = &dst[(offset + i) * 4];
        float keep = 1 - sa;
        d[0] = c.r * sa + d[0] * keep;
        d[1] = c.g * sa + d[1] * keep;
        d[2] = c.b * sa + d[2] * keep;
        d[3] = sa + d[3] * keep;
    }
}

void DrawShape(Buffer& dst, const Shape& s, const Matrix& view, int w, int h) {
    // A point goes through the shape's transform first and then from the view box to pixels.
    const Matrix m = view * s.ctm;
    // A view box scale and a chain of transforms can overflow although each number is limited.
    if (!m.IsFinite()) return;
    const double scale = std::max(m.MaxScale(), 1e-9);
    // The fill comes first so that the stroke lies over its edge.
    if (s.fill) Paint(dst, FillCoverage(Flatten(s.path, m, 0.1), s.fillRule, w, h), *s.fill);
    if (s.stroke && s.strokeStyle.width > 0) {
        // Flattened in the shape's own space, so that an uneven scale distorts the pen as well.
        // Dividing by the scale keeps 0.1 a measure in pixels: at scale 4 it becomes 0.025 units.
        std::vector<Polyline> lines = Flatten(s.path, Matrix{}, 0.1 / scale);
        Paint(dst, FillCoverage(StrokeOutlines(lines, s.strokeStyle, m), FillRule::NonZero, w, h), *s.stroke);
    }
}

Pixels RenderScaled(const DrawList& l, int w, int h) {
    Matrix view;
    if (l.vbW > 0) {
        double sx = w / l.vbW, sy = h / l.vbH;
        // One scale for both axes keeps the proportions: the smaller one fits the whole view box
        // in, the larger one covers the whole area. A 100 x 50 box in 200 x 200 pixels has scales
        // 2 and 4; 2 is taken, 100 rows are spare and centring moves the picture down by 50.
        if (!l.stretch) sx = sy = l.slice ? std::max(sx, sy) : std::min(sx, sy);
        view = Matrix::Translate((w - l.vbW * sx) * (l.stretch ? 0 : l.alignX) - l.vbX * sx,
                                 (h - l.vbH * sy) * (l.stretch ? 0 : l.alignY) - l.vbY * sy) *
               Matrix::Scale(sx, sy);
    }
    const std::size_t count = static_cast<std::size_t>(w) * h;
    // The first buffer is the picture itself. Each open layer adds one of full size, 16 bytes per
    // pixel, so deep nesting at large sizes is costly.
    std::vector<Buffer> layers(1, Buffer(count * 4, 0.0f));
    for (const DrawOp& op : l.ops) {
        if (op.kind == DrawOp::Draw) {
            DrawShape(layers.back(), op.shape, view, w, h);
        } else if (op.kind == DrawOp::PushLayer) {
            layers.emplace_back(count * 4, 0.0f);
        } else if (layers.size() > 1) {
            // Closes the innermost layer and blends it over the one below. Both are premultiplied,
            // so one formula serves colour and alpha alike. The size check in the branch above
            // keeps the base buffer from being popped.
            Buffer top = std::move(layers.back());
            layers.pop_back();
            Buffer& under = layers.back();
            for (std::size_t i = 0; i < count; ++i) {
                float keep = 1 - top[i * 4 + 3] * op.opacity;
                for (int c = 0; c < 4; ++c) under[i * 4 + c] = top[i * 4 + c] * op.opacity + under[i * 4 + c] * keep;
            }
        }
    }
    Pixels out{w, h, std::vector<std::uint32_t>(count)};
    const Buffer& b = layers.front();
    for (std::size_t i = 0; i < count; ++i) {
        auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        std::uint32_t a = byte(b[i * 4 + 3]);
        // Premultiplied pixels may not have a channel above their alpha, so each is capped after
        // rounding.
        std::uint32_t r = std::min(byte(b[i * 4]), a), g = std::min(byte(b[i * 4 + 1]), a), bl = std::min(byte(b[i * 4 + 2]), a);
        // Opaque red becomes 0xFFFF0000, the layout that a 32-bit DIB expects.
        out.argb[i] = (a << 24) | (r << 16) | (g << 8) | bl;
    }
    return out;
}

}  // namespace

// Starts with an empty list, not a null pointer, so Empty and Render work on a document that was
// never parsed.
Document::Document() : list_(std::make_shared<DrawList>()) {}

Document Document::Parse(std::string_view text) {
    if (text.size() > kMaxTextSize) throw rtl::EConvertError(L"Invalid SVG: the text is too large");
    // Filled on the side and handed to the document only at the end, so a failure midway leaves no
    // half-read document behind.
    auto list = std::make_shared<DrawList>();
    try {
        std::unique_ptr<xml::Element> root = xml::Parse(text);
        if (root->name != "svg") throw rtl::EConvertError(L"Invalid SVG: the root element is not <svg>");
        ReadViewport(*root, *list);
        Collect(*root, Style{}, Matrix{}, *list, true);
    } catch (const rtl::EConvertError&) {
        // Passed on unchanged so the more precise message survives; the general handler below
        // would replace it.
        throw;
    } catch (const std::exception&) {
        // Whatever a hostile picture makes the reader run into is one more invalid picture.
        throw rtl::EConvertError(L"Invalid SVG: the picture cannot be read");
    }
    Document doc;
    doc.list_ = std::move(list);
    return doc;
}

bool Document::Empty() const { return list_->ops.empty(); }

Pixels Document::Render(int width, int height) const {
    // A size of zero or less becomes 1 and a huge one is cut, so the result can differ in size
    // from the request. Callers have to use the width and height of the returned pixels.
    const int w = std::clamp(width, 1, kMaxPixels), h = std::clamp(height, 1, kMaxPixels);
    try {
        return RenderScaled(*list_, w, h);
    } catch (const std::exception&) {
        // Drawing runs inside paint handlers: a picture that cannot be drawn stays empty.
        return Pixels{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h)};
    }
}

w32::Bitmap Document::RenderBitmap(int width, int height) const {
    Pixels px = Render(width, height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = px.width;
    info.bmiHeader.biHeight = -px.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    w32::Bitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // The rows can be copied in one block because 32-bit DIB rows need no padding. If the section
    // cannot be created, the empty bitmap is returned and Draw checks for it.
    if (bitmap && bits) std::memcpy(bits, px.argb.data(), px.argb.size() * sizeof(std::uint32_t));
    return bitmap;
}

void Document::Draw(HDC dc, int x, int y, int width, int height, BYTE opacity) const {
    w32::Bitmap bitmap = RenderBitmap(width, height);
    if (!bitmap) return;
    BITMAP info{};
    // The size is read back from the bitmap, since Render may have limited the requested one.
    GetObjectW(bitmap.Get(), sizeof info, &info);
    w32::MemoryDC memory(dc);
    // The order of these objects matters: they are destroyed in reverse, so the selection ends
    // before the memory DC and the bitmap goes last. GDI does not delete a bitmap that is still
    // selected into a DC.
    w32::SelectObjectScope select(memory.Get(), bitmap.Get());
    // AC_SRC_ALPHA requires premultiplied pixels, which Render delivers; `opacity` scales the
    // whole picture on top of that, with 255 leaving it as it is.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, info.bmWidth, info.bmHeight, memory.Get(), 0, 0, info.bmWidth, info.bmHeight, blend);
}

}  // namespace svg

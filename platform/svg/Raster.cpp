/*
 * Turns polylines into per-pixel coverage, and widens lines into outlines that the same filler can
 * fill. FillCoverage sweeps the sub-rows from top to bottom with a list of active edges, sorts the
 * crossings of each and adds the inside spans to a row buffer and a difference array.
 * StrokeOutlines emits a separate closed piece for each segment, join and cap, already mapped to
 * pixels and turned one way. The pieces overlap freely, so they have to be filled with the
 * non-zero rule; even-odd would leave holes at the overlaps.
 */
#include "platform/svg/Raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace svg {
namespace {

constexpr int kSubRows = 16;
// Outline coordinates are held within this many pixels, so every sum the filler makes is finite.
constexpr double kMaxPixelCoordinate = 1e9;
// Most points the outlines of one stroke may have; beyond them a stroke is drawn in part.
constexpr std::size_t kMaxStrokePoints = 50000;

// Stored with y0 < y1; `dir` remembers the drawn direction, 1 for increasing y and -1 for
// decreasing. Horizontal edges are left out, so dividing by y1 - y0 is always possible.
struct Edge {
    double x0, y0, x1, y1;
    int dir;
};

struct Crossing {
    double x;
    int dir;
};

// Adds the part of [xa, xb) inside pixel columns 0..width-1 to `row` through a difference array
// (`diff`, width + 1 long), exact at both partly covered pixels.
void AddSpan(std::vector<double>& row, std::vector<double>& diff, double xa, double xb, double weight) {
    const double width = static_cast<double>(row.size());
    xa = std::clamp(xa, 0.0, width);
    xb = std::clamp(xb, 0.0, width);
    // A span wholly left or right of the row has been clamped to zero width and ends here, before
    // an index is formed from it.
    if (!(xb > xa)) return;
    const int ia = static_cast<int>(xa), ib = static_cast<int>(xb);
    if (ia == ib) {
        row[ia] += (xb - xa) * weight;
        return;
    }
    // For the span 1.25 to 3.5 with weight 1, row[1] gets 0.75, diff[2] and diff[3] get +1 and -1
    // so that only pixel 2 counts as full, and row[3] gets 0.5.
    row[ia] += (ia + 1 - xa) * weight;
    diff[ia + 1] += weight;
    diff[ib] -= weight;
    // A span that reaches the right border has ib == row.size(); `diff` has a slot for that index,
    // `row` does not.
    if (ib < static_cast<int>(row.size())) row[ib] += (xb - ib) * weight;
}

// Shoelace sum; only its sign matters to AddPiece, as it tells which way the points turn.
double SignedArea(const std::vector<Point>& pts) {
    double a = 0;
    for (std::size_t i = 0, n = pts.size(); i < n; ++i) {
        const Point& p = pts[i];
        const Point& q = pts[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// Stroke pieces are all turned the same way, so the non-zero rule fills their union once.
void AddPiece(std::vector<Polyline>& out, std::vector<Point> pts, const Matrix& m) {
    for (Point& p : pts) p = m.Apply(p);
    // The turn is measured after mapping, because a mirroring matrix reverses it. Two overlapping
    // pieces of opposite turn would cancel to winding 0 and leave a hole.
    if (SignedArea(pts) < 0) std::reverse(pts.begin(), pts.end());
    out.push_back({std::move(pts), true});
}

void AddDisc(std::vector<Polyline>& out, Point c, double r, const Matrix& m) {
    const double pixels = r * std::max(m.MaxScale(), 1e-9);
    // The number of corners follows the radius in pixels: 10 pixels give 20 corners, small discs
    // get at least 8, and from 32 pixels on it stays at 64.
    const int n = pixels < 32 ? std::max(8, static_cast<int>(std::ceil(pixels * 2))) : 64;
    std::vector<Point> pts;
    for (int i = 0; i < n; ++i) {
        double t = 2 * std::numbers::pi * i / n;
        pts.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
    AddPiece(out, std::move(pts), m);
}

// The vector of length `hw` at right angles to a-b: (0,0) to (10,0) with hw 2 gives (0,2). The
// points must differ, since their distance is the divisor; StrokeOutlines passes its points
// through Distinct first.
Point Normal(Point a, Point b, double hw) {
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    return {-dy / len * hw, dx / len * hw};
}

// Covers the wedge that two neighbouring segment pieces leave open on the outer side of a turn;
// the inner side is already covered by the pieces themselves.
void AddJoin(std::vector<Polyline>& out, Point prev, Point v, Point next, const StrokeStyle& st, const Matrix& m) {
    const double hw = st.width / 2;
    if (st.join == LineJoin::Round) {
        AddDisc(out, v, hw, m);
        return;
    }
    Point n1 = Normal(prev, v, hw), n2 = Normal(v, next, hw);
    const double cross = (v.x - prev.x) * (next.y - v.y) - (v.y - prev.y) * (next.x - v.x);
    // With cross > 0 the line turns towards the side its normals point to, so the gap lies on the
    // opposite side.
    const double side = cross > 0 ? -1 : 1;  // the outer side of the turn
    Point a{v.x + side * n1.x, v.y + side * n1.y}, b{v.x + side * n2.x, v.y + side * n2.y};
    if (st.join == LineJoin::Miter) {
        // Miter length / stroke width = 1 / sin(theta / 2), theta the angle between the segments.
        const double cosTheta = -(n1.x * n2.x + n1.y * n2.y) / (hw * hw);
        // At a right angle the normals are perpendicular, so cosTheta is 0, sinHalf about 0.707
        // and the miter ratio about 1.414. The max keeps a rounding error from putting a negative
        // number under the root.
        const double sinHalf = std::sqrt(std::max(0.0, (1 - cosTheta) / 2));
        // With a limit of 4, angles below about 29 degrees fail this test and fall through to the
        // bevel.
        if (sinHalf > 1e-9 && 1 / sinHalf <= st.miterLimit) {
            Point mid{(n1.x + n2.x) / 2, (n1.y + n2.y) / 2};
            double len = std::hypot(mid.x, mid.y);
            if (len > 1e-12) {
                double reach = hw / sinHalf;
                Point tip{v.x + side * mid.x / len * reach, v.y + side * mid.y / len * reach};
                AddPiece(out, {v, a, tip, b}, m);
                return;
            }
        }
    }
    // The bevel triangle, also used when a miter is too long or its direction cannot be
    // determined.
    AddPiece(out, {v, a, b}, m);
}

// Drops repeated points; zero-length segments have no direction.
std::vector<Point> Distinct(const std::vector<Point>& pts, bool closed) {
    std::vector<Point> out;
    for (const Point& p : pts)
        if (out.empty() || std::hypot(p.x - out.back().x, p.y - out.back().y) > 1e-9) out.push_back(p);
    // A closed line that repeats its first point at the end would otherwise get a closing segment
    // without a direction.
    if (closed && out.size() > 1 && std::hypot(out.front().x - out.back().x, out.front().y - out.back().y) <= 1e-9)
        out.pop_back();
    return out;
}

}  // namespace

Mask FillCoverage(const std::vector<Polyline>& outlines, FillRule rule, int width, int height) {
    // A mask with no rows is the answer when there is nothing to fill; At then gives 0 for every
    // pixel.
    Mask mask{width, 0, 0, {}};
    std::vector<Edge> edges;
    auto held = [](Point p) {
        return Point{std::clamp(p.x, -kMaxPixelCoordinate, kMaxPixelCoordinate),
                     std::clamp(p.y, -kMaxPixelCoordinate, kMaxPixelCoordinate)};
    };
    for (const Polyline& line : outlines) {
        const auto& p = line.points;
        // An outline with a point that overflowed has no shape to fill.
        if (!std::all_of(p.begin(), p.end(), [](Point q) { return std::isfinite(q.x) && std::isfinite(q.y); }))
            continue;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Point a = held(p[i]);
            const Point b = held(p[(i + 1) % p.size()]);
            if (a.y == b.y) continue;
            if (a.y < b.y) edges.push_back({a.x, a.y, b.x, b.y, 1});
            else edges.push_back({b.x, b.y, a.x, a.y, -1});
        }
    }
    if (edges.empty()) return mask;
    // Ordered by upper end, so the sweep can take up edges with an index that only moves forward.
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });
    double bottom = edges.front().y1;
    for (const Edge& e : edges) bottom = std::max(bottom, e.y1);
    // The rows are cut to the picture. Outlines wholly above it give 0 and 0, wholly below it
    // `height` and `height`, and both cases leave an empty mask.
    const int first = static_cast<int>(std::clamp(std::floor(edges.front().y0), 0.0, static_cast<double>(height)));
    const int last = static_cast<int>(std::clamp(std::ceil(bottom), 0.0, static_cast<double>(height)));
    if (last <= first) return mask;
    mask.top = first;
    mask.rows = last - first;
    mask.coverage.assign(static_cast<std::size_t>(mask.rows) * width, 0.0f);

    std::vector<double> row(width), diff(width + 1);
    std::vector<Crossing> crossings;
    // `active` and `next` carry over from one sub-row to the next and must not be reset per row:
    // sy only grows, and an edge that `next` has passed is not looked at again.
    std::vector<const Edge*> active;
    std::size_t next = 0;
    const double weight = 1.0 / kSubRows;
    for (int y = first; y < last; ++y) {
        std::fill(row.begin(), row.end(), 0.0);
        std::fill(diff.begin(), diff.end(), 0.0);
        for (int s = 0; s < kSubRows; ++s) {
            // Samples lie at the middle of each sub-row: 1/32, 3/32 and so on up to 31/32 of the
            // pixel row.
            const double sy = y + (s + 0.5) / kSubRows;
            crossings.clear();
            // The edges that span this sub-row: those begun above it and not yet ended.
            std::erase_if(active, [sy](const Edge* e) { return sy >= e->y1; });
            // The test y0 <= sy < y1 is half open, so a corner shared by two edges that lies
            // exactly on a sample is not counted twice. Edges that end before this sample are
            // passed over for good.
            for (; next < edges.size() && edges[next].y0 <= sy; ++next)
                if (sy < edges[next].y1) active.push_back(&edges[next]);
            for (const Edge* e : active)
                crossings.push_back({e->x0 + (sy - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->dir});
            std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
            int winding = 0;
            for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].dir;
                // Each crossing changes the winding by 1 or -1, so its parity equals that of the
                // number of crossings and one counter serves both rules.
                const bool inside = rule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0;
                if (inside) AddSpan(row, diff, crossings[i].x, crossings[i + 1].x, weight);
            }
        }
        double run = 0;
        float* out = &mask.coverage[static_cast<std::size_t>(y - first) * width];
        for (int x = 0; x < width; ++x) {
            // The running sum of `diff` is the weight of the spans that cover this pixel fully;
            // `row` adds the partly covered ends.
            run += diff[x];
            out[x] = static_cast<float>(std::min(1.0, row[x] + run));
        }
    }
    return mask;
}

std::vector<Polyline> StrokeOutlines(const std::vector<Polyline>& lines, const StrokeStyle& st, const Matrix& m) {
    std::vector<Polyline> out;
    const double hw = st.width / 2;
    // Zero, negative and NaN widths all end here.
    if (!(hw > 0)) return out;
    // Round joins and caps of a long line cost many points each: a budget keeps a hostile
    // picture from taking seconds and memory; what fits is drawn.
    std::size_t points = 0, counted = 0;
    // Counts only the pieces added since the last call. It is asked before a piece is added, so
    // the total can pass the limit by what is added after the last check.
    auto spent = [&] {
        for (; counted < out.size(); ++counted) points += out[counted].points.size();
        return points > kMaxStrokePoints;
    };
    for (const Polyline& line : lines) {
        if (spent()) break;
        std::vector<Point> p = Distinct(line.points, line.closed);
        if (p.size() == 1) {  // a zero-length path shows its round or square cap
            if (st.cap == LineCap::Round) AddDisc(out, p[0], hw, m);
            else if (st.cap == LineCap::Square)
                AddPiece(out, {{p[0].x - hw, p[0].y - hw}, {p[0].x + hw, p[0].y - hw}, {p[0].x + hw, p[0].y + hw}, {p[0].x - hw, p[0].y + hw}}, m);
            continue;
        }
        if (p.size() < 2) continue;
        const std::size_t n = p.size();
        // A closed line has one segment more, from its last point back to the first.
        const std::size_t segments = line.closed ? n : n - 1;
        for (std::size_t i = 0; i < segments && !spent(); ++i) {
            Point a = p[i], b = p[(i + 1) % n];
            Point nn = Normal(a, b, hw);
            if (!line.closed && st.cap == LineCap::Square) {
                Point d{nn.y, -nn.x};  // along the segment, half a width long
                if (i == 0) a = {a.x - d.x, a.y - d.y};
                if (i == segments - 1) b = {b.x + d.x, b.y + d.y};
            }
            AddPiece(out, {{a.x + nn.x, a.y + nn.y}, {b.x + nn.x, b.y + nn.y}, {b.x - nn.x, b.y - nn.y}, {a.x - nn.x, a.y - nn.y}}, m);
        }
        // An open line has joins only at its inner points, a closed one at every point. Adding n
        // before subtracting 1 keeps the unsigned index from wrapping at i = 0.
        for (std::size_t i = line.closed ? 0 : 1; i < (line.closed ? n : n - 1) && !spent(); ++i)
            AddJoin(out, p[(i + n - 1) % n], p[i], p[(i + 1) % n], st, m);
        // Whole discs are enough for round caps: the half that lies over the segment is merged by
        // the non-zero fill.
        if (!line.closed && st.cap == LineCap::Round) {
            AddDisc(out, p.front(), hw, m);
            AddDisc(out, p.back(), hw, m);
        }
    }
    return out;
}

}  // namespace svg

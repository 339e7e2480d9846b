/*
 * Turns SVG path data and transform attributes into segments and matrices, and flattens paths into
 * polylines. The parsers read their text through a Scanner, which skips blanks and leaves its
 * position at a number it cannot accept. ParsePathData keeps track of the current point and makes
 * every coordinate absolute, with quadratic curves and arcs rewritten as cubics, so that Flatten
 * has only four kinds of segment to handle. Flatten applies the matrix first and splits curves
 * afterwards, which makes its tolerance a distance in the target's units.
 */
#include "platform/svg/Geometry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

namespace svg {
namespace {

// Coordinates beyond this are taken for garbage; it keeps the rasteriser's sums finite.
constexpr double kMaxCoordinate = 1e6;

// A cursor over text it does not own, so the text must outlive it. pos_ never passes the end of
// the text, which keeps the substr in Word from throwing.
class Scanner {
public:
    explicit Scanner(std::string_view s) : s_(s) {}
    bool AtEnd() {
        SkipSpace();
        return pos_ >= s_.size();
    }
    void SkipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n'))
            ++pos_;
    }
    // Takes one comma at most, so in "1,,2" the second comma stays and the next Number fails.
    void SkipSeparator() {
        SkipSpace();
        if (pos_ < s_.size() && s_[pos_] == ',') ++pos_;
        SkipSpace();
    }
    char Peek() {
        SkipSpace();
        return pos_ < s_.size() ? s_[pos_] : '\0';
    }
    // Does not skip blanks, unlike Peek; callers use AtEnd or Peek first.
    char Take() { return pos_ < s_.size() ? s_[pos_++] : '\0'; }
    bool NextIsNumber() {
        char c = Peek();
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    }
    // Reads one number and the separator after it. Numbers may touch: "10-20" gives 10 and -20,
    // and "1.5.5" gives 1.5 and .5. On failure the position goes back to the start of the number,
    // but out may already hold a value refused for its size.
    bool Number(double& out) {
        SkipSpace();
        std::size_t start = pos_;
        if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
        // Counts digits on both sides of the point, so "5." and ".5" are numbers while "." and "-"
        // are not.
        std::size_t digits = 0;
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_, ++digits;
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_, ++digits;
        }
        if (digits == 0) {
            pos_ = start;
            return false;
        }
        // The exponent is taken only if a digit follows. In "2em" the number is 2 and "em" is left
        // unread.
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            std::size_t e = pos_ + 1;
            if (e < s_.size() && (s_[e] == '+' || s_[e] == '-')) ++e;
            if (e < s_.size() && std::isdigit(static_cast<unsigned char>(s_[e]))) {
                pos_ = e;
                while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
            }
        }
        const char* first = s_.data() + start;
        // from_chars accepts a leading minus but no plus.
        if (*first == '+') ++first;
        auto [ptr, ec] = std::from_chars(first, s_.data() + pos_, out);
        if (ec != std::errc() || !std::isfinite(out) || std::fabs(out) > kMaxCoordinate) {
            pos_ = start;
            return false;
        }
        SkipSeparator();
        return true;
    }
    // Arc flags are single digits that may touch the next number ("a1 1 0 01 1 1").
    bool Flag(bool& out) {
        char c = Peek();
        if (c != '0' && c != '1') return false;
        ++pos_;
        out = c == '1';
        SkipSeparator();
        return true;
    }
    // Matches a prefix, case-sensitively, and does not ask for a word boundary; ParseTransform
    // checks for the bracket that must follow.
    bool Word(std::string_view w) {
        SkipSpace();
        if (s_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

void CubicTo(Path& p, Point c1, Point c2, Point to) { p.push_back({PathSegment::Cubic, c1, c2, to}); }

// Appends the points for t = 1/n up to 1. The start point p0 is left out because the polyline
// already ends with it.
void FlattenCubic(std::vector<Point>& out, Point p0, Point p1, Point p2, Point p3, double tolerance) {
    // Segments from the curve's control-polygon flatness bound: n = sqrt(dd / (8 tol)).
    double ddx = std::max(std::fabs(p0.x - 2 * p1.x + p2.x), std::fabs(p1.x - 2 * p2.x + p3.x));
    double ddy = std::max(std::fabs(p0.y - 2 * p1.y + p2.y), std::fabs(p1.y - 2 * p2.y + p3.y));
    double dd = 6 * std::hypot(ddx, ddy);
    // For points (0,0), (0,10), (10,10), (10,0) both differences are 10, so dd is about 84.9; a
    // tolerance of 0.25 gives 6.5, rounded up to 7 pieces. Evenly spaced points on a straight line
    // give 0 and so a single piece.
    const double pieces = std::sqrt(dd / (8 * tolerance));
    // NaN or overflowed points give the most pieces; the rasteriser drops what is not finite.
    const int n = pieces >= 1 && pieces < 256 ? static_cast<int>(std::ceil(pieces)) : pieces >= 1 || !(pieces >= 0) ? 256 : 1;
    for (int i = 1; i <= n; ++i) {
        double t = static_cast<double>(i) / n, u = 1 - t;
        double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        out.push_back({w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y});
    }
}

}  // namespace

// The right-hand matrix acts first. Translate(10, 0) * Scale(2, 2) takes (1,1) to (12,2), while
// the reverse order takes it to (22,2).
Matrix Matrix::operator*(const Matrix& m) const {
    return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d,
            a * m.e + c * m.f + e, b * m.e + d * m.f + f};
}

bool Matrix::IsFinite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(e) &&
           std::isfinite(f);
}

// Compares the lengths of the images of the two unit axis vectors, (a, b) and (c, d); the
// translation plays no part. Scale(2, 3) gives 3.
double Matrix::MaxScale() const {
    return std::max(std::hypot(a, b), std::hypot(c, d));
}

// Finds the ellipse's centre and its start and sweep angles from the two end points, then appends
// one cubic per quarter turn or less. Equal end points append nothing. From (10,0) to (0,10) with
// radii 10, a small arc and sweep set, the centre is (0,0), the start angle 0 and the turn 90
// degrees.
void AppendArc(Path& path, Point p0, double rx, double ry, double angle, bool largeArc, bool sweep, Point p1) {
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if ((p0.x == p1.x && p0.y == p1.y)) return;
    // A radius whose square underflows to 0 is a straight line, as a zero radius is.
    if (!(rx * rx > 0) || !(ry * ry > 0) || !std::isfinite(rx * rx * ry * ry)) {
        path.push_back({PathSegment::Line, {}, {}, p1});
        return;
    }
    const double phi = angle * std::numbers::pi / 180, cs = std::cos(phi), sn = std::sin(phi);
    // Moves the origin to the middle of the chord and turns the axes by -phi, so that the ellipse
    // lies along them. The start is then (x1, y1) and the end (-x1, -y1).
    const double dx = (p0.x - p1.x) / 2, dy = (p0.y - p1.y) / 2;
    const double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
    // Radii too small for the end points grow until they just fit.
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // With both radii 1 and a chord of 10 along x, x1 is 5 in size and lambda is 25, so both radii
    // become 5.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // After the radii have grown, num should be 0 but rounding can make it slightly negative; the
    // max keeps the root from becoming NaN.
    double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    // Two ellipses pass through both points; the sign picks the centre that suits the two flags.
    if (largeArc == sweep) k = -k;
    const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    const double cx = cs * cx1 - sn * cy1 + (p0.x + p1.x) / 2;
    const double cy = sn * cx1 + cs * cy1 + (p0.y + p1.y) / 2;
    auto vecAngle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta1 = vecAngle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double delta = vecAngle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    // atan2 gives the turn within half a circle either way. A full turn is added or taken off
    // until its sign agrees with sweep, so -90 degrees with sweep set becomes 270.
    if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
    if (sweep && delta < 0) delta += 2 * std::numbers::pi;

    if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy)) {
        path.push_back({PathSegment::Line, {}, {}, p1});
        return;
    }
    // |delta| is at most a full turn: one to four quarter arcs.
    const int pieces =
        std::clamp(static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)), 1, 4);
    // The 1e-9 above absorbs rounding, so that an exact quarter turn is not split in two.
    const double step = delta / pieces;
    // Length of the control arms relative to the derivative. For a quarter turn it is about 0.552,
    // so an arc from (10,0) to (0,10) gets the control points (10,5.52) and (5.52,10).
    const double alpha = 4.0 / 3.0 * std::tan(step / 4);
    auto at = [&](double t) {
        return Point{cx + rx * std::cos(t) * cs - ry * std::sin(t) * sn, cy + rx * std::cos(t) * sn + ry * std::sin(t) * cs};
    };
    auto derivative = [&](double t) {
        return Point{-rx * std::sin(t) * cs - ry * std::cos(t) * sn, -rx * std::sin(t) * sn + ry * std::cos(t) * cs};
    };
    double t = theta1;
    for (int i = 0; i < pieces; ++i) {
        Point a = at(t), b = at(t + step), da = derivative(t), db = derivative(t + step);
        // The last piece ends on the given point itself, so rounding cannot leave a gap before the
        // next segment.
        Point to = i == pieces - 1 ? p1 : b;
        CubicTo(path, {a.x + alpha * da.x, a.y + alpha * da.y}, {b.x - alpha * db.x, b.y - alpha * db.y}, to);
        t += step;
    }
}

// Each pass handles one command with one set of its numbers; a number where a letter could stand
// repeats the last command. Numbers are read before cur or path changes, so a command with missing
// numbers adds nothing.
Path ParsePathData(std::string_view d) {
    Path path;
    Scanner s(d);
    Point cur, start, lastControl;
    // The command of the previous pass. It tells S and T whether lastControl belongs to their kind
    // of curve, since other commands leave an old value there.
    char previous = 0;
    char cmd = 0;
    while (!s.AtEnd()) {
        if (!s.NextIsNumber()) {
            cmd = s.Take();
        } else if (cmd == 0 || cmd == 'z' || cmd == 'Z') {
            break;  // numbers without a command
        } else if (cmd == 'M') {
            cmd = 'L';  // more pairs after a move are lines
        } else if (cmd == 'm') {
            cmd = 'l';
        }
        const bool rel = cmd >= 'a' && cmd <= 'z';
        // An absolute command gets a base of (0,0), so both forms share the same sums.
        const Point base = rel ? cur : Point{};
        double v[7];
        auto numbers = [&](int n) {
            for (int i = 0; i < n; ++i)
                if (!s.Number(v[i])) return false;
            return true;
        };
        switch (cmd) {
        case 'M': case 'm':
            if (!numbers(2)) return path;
            cur = start = {base.x + v[0], base.y + v[1]};
            path.push_back({PathSegment::Move, {}, {}, cur});
            break;
        case 'L': case 'l':
            if (!numbers(2)) return path;
            cur = {base.x + v[0], base.y + v[1]};
            path.push_back({PathSegment::Line, {}, {}, cur});
            break;
        case 'H': case 'h':
            if (!numbers(1)) return path;
            cur.x = base.x + v[0];
            path.push_back({PathSegment::Line, {}, {}, cur});
            break;
        case 'V': case 'v':
            if (!numbers(1)) return path;
            cur.y = base.y + v[0];
            path.push_back({PathSegment::Line, {}, {}, cur});
            break;
        case 'C': case 'c': {
            if (!numbers(6)) return path;
            Point c1{base.x + v[0], base.y + v[1]}, c2{base.x + v[2], base.y + v[3]}, to{base.x + v[4], base.y + v[5]};
            CubicTo(path, c1, c2, to);
            lastControl = c2;
            cur = to;
            break;
        }
        case 'S': case 's': {
            if (!numbers(4)) return path;
            bool smooth = previous == 'C' || previous == 'c' || previous == 'S' || previous == 's';
            // Mirrors the last control point through the current point: with cur at (10,0) and the
            // control at (8,3), c1 is (12,-3).
            Point c1 = smooth ? Point{2 * cur.x - lastControl.x, 2 * cur.y - lastControl.y} : cur;
            Point c2{base.x + v[0], base.y + v[1]}, to{base.x + v[2], base.y + v[3]};
            CubicTo(path, c1, c2, to);
            lastControl = c2;
            cur = to;
            break;
        }
        case 'Q': case 'q': case 'T': case 't': {
            bool quad = cmd == 'Q' || cmd == 'q';
            if (!numbers(quad ? 4 : 2)) return path;
            Point q, to;
            if (quad) {
                q = {base.x + v[0], base.y + v[1]};
                to = {base.x + v[2], base.y + v[3]};
            } else {
                bool smooth = previous == 'Q' || previous == 'q' || previous == 'T' || previous == 't';
                q = smooth ? Point{2 * cur.x - lastControl.x, 2 * cur.y - lastControl.y} : cur;
                to = {base.x + v[0], base.y + v[1]};
            }
            // Each cubic control point lies two thirds of the way from an end point to q. For
            // (0,0), q (3,3) and (6,0) they are (2,2) and (4,2), and the curve is exactly the
            // same.
            CubicTo(path, {cur.x + 2.0 / 3 * (q.x - cur.x), cur.y + 2.0 / 3 * (q.y - cur.y)},
                    {to.x + 2.0 / 3 * (q.x - to.x), to.y + 2.0 / 3 * (q.y - to.y)}, to);
            // Keeps q itself and not a cubic control point, because a following T mirrors the
            // quadratic one.
            lastControl = q;
            cur = to;
            break;
        }
        case 'A': case 'a': {
            bool large = false, sweep = false;
            // The flags need their own reader, as Number would take "01" for one value. They go
            // into the two bools, so v[3] and v[4] stay unset.
            if (!numbers(3) || !s.Flag(large) || !s.Flag(sweep) || !s.Number(v[5]) || !s.Number(v[6])) return path;
            Point to{base.x + v[5], base.y + v[6]};
            AppendArc(path, cur, v[0], v[1], v[2], large, sweep, to);
            cur = to;
            break;
        }
        case 'Z': case 'z':
            path.push_back({PathSegment::Close, {}, {}, start});
            // A relative command after a close counts from the figure's start.
            cur = start;
            break;
        default:
            return path;
        }
        if (path.size() > kMaxPathPoints) return path;
        if (path.size() == 1 && path[0].kind != PathSegment::Move) return {};  // must begin with a move
        previous = cmd;
    }
    return path;
}

// Multiplies the listed transforms from left to right, so the last one acts on a point first.
// Empty text gives the identity and true; out is written only on success.
bool ParseTransform(std::string_view text, Matrix& out) {
    Scanner s(text);
    Matrix m;
    while (!s.AtEnd()) {
        static constexpr std::string_view names[] = {"matrix", "translate", "scale", "rotate", "skewX", "skewY"};
        int which = -1;
        // No name is the beginning of another, so the order of the table does not matter.
        for (int i = 0; i < 6 && which < 0; ++i)
            if (s.Word(names[i])) which = i;
        if (which < 0 || s.Peek() != '(') return false;
        s.Take();
        double v[6];
        int n = 0;
        while (n < 6 && s.Number(v[n])) ++n;
        // A seventh number is left unread and fails here, as any other stray text does.
        if (s.Peek() != ')') return false;
        s.Take();
        s.SkipSeparator();
        Matrix t;
        switch (which) {
        case 0:
            if (n != 6) return false;
            t = {v[0], v[1], v[2], v[3], v[4], v[5]};
            break;
        case 1:
            if (n != 1 && n != 2) return false;
            t = Matrix::Translate(v[0], n == 2 ? v[1] : 0);
            break;
        case 2:
            if (n != 1 && n != 2) return false;
            t = Matrix::Scale(v[0], n == 2 ? v[1] : v[0]);
            break;
        case 3: {
            if (n != 1 && n != 3) return false;
            double r = v[0] * std::numbers::pi / 180;
            t = {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
            // Moves the centre to the origin, turns, and moves back: rotate(90 10 0) takes (20,0)
            // to (10,10).
            if (n == 3) t = Matrix::Translate(v[1], v[2]) * t * Matrix::Translate(-v[1], -v[2]);
            break;
        }
        default:
            if (n != 1) return false;
            double k = std::tan(v[0] * std::numbers::pi / 180);
            t = which == 4 ? Matrix{1, 0, k, 1, 0, 0} : Matrix{1, k, 0, 1, 0, 0};
        }
        m = m * t;
    }
    out = m;
    return true;
}

// Ends quietly at the first text that is no number: "0 0 24 x" gives three values, so callers have
// to check the count.
std::vector<double> ParseNumberList(std::string_view text) {
    std::vector<double> out;
    Scanner s(text);
    double v;
    while (out.size() < kMaxPathPoints && s.Number(v)) out.push_back(v);
    return out;
}

std::vector<Polyline> Flatten(const Path& path, const Matrix& m, double tolerance) {
    std::vector<Polyline> out;
    std::size_t total = 0;
    Point cur, start;
    for (const PathSegment& seg : path) {
        // A path that does not begin with a move starts at the origin, and its first segment is
        // still drawn.
        if (seg.kind == PathSegment::Move || out.empty()) {
            start = seg.kind == PathSegment::Move ? seg.p3 : cur;
            out.push_back({{m.Apply(start)}, false});
            cur = start;
            if (seg.kind == PathSegment::Move) continue;
        }
        if (out.back().closed) {  // drawing on after a close starts at the closed figure's start
            out.push_back({{m.Apply(start)}, false});
        }
        // Taken only after the push_backs above, which may reallocate out and leave an earlier
        // reference dangling.
        Polyline& open = out.back();
        const std::size_t before = open.points.size();
        switch (seg.kind) {
        case PathSegment::Line:
            open.points.push_back(m.Apply(seg.p3));
            cur = seg.p3;
            break;
        case PathSegment::Cubic:
            FlattenCubic(open.points, m.Apply(cur), m.Apply(seg.p1), m.Apply(seg.p2), m.Apply(seg.p3), tolerance);
            cur = seg.p3;
            break;
        case PathSegment::Close:
            open.closed = true;
            cur = start;
            break;
        case PathSegment::Move:
            break;
        }
        total += open.points.size() - before;
        // Checked after each segment, so the total can pass the limit by the points of one curve.
        if (total > kMaxPathPoints) break;
    }
    return out;
}

}  // namespace svg

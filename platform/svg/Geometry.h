#pragma once
// Points, affine transforms and path outlines of the SVG renderer, with the parsers of the
// path data and transform attributes.
#include <string_view>
#include <vector>

namespace svg {

struct Point {
    double x = 0, y = 0;
};

// x' = a x + c y + e, y' = b x + d y + f
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Point Apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // This transform applied after `inner`.
    Matrix operator*(const Matrix& inner) const;
    // Longest stretch of a unit length (for flattening tolerances).
    double MaxScale() const;
    // False when a coefficient overflowed to infinity or became NaN.
    bool IsFinite() const;
    static Matrix Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Matrix Scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }
};

// A path as moves, lines and cubic curves; arcs and quadratic curves become cubics.
struct PathSegment {
    enum Kind { Move, Line, Cubic, Close } kind;
    Point p1, p2, p3;  // Move/Line: p3; Cubic: control points p1, p2, end p3
};
using Path = std::vector<PathSegment>;

// Path data ("d"). Drawing stops at the first error, as renderers do, keeping what came before.
Path ParsePathData(std::string_view d);
// A "transform" attribute; false when it cannot be read (the element is then not drawn).
bool ParseTransform(std::string_view text, Matrix& out);
// Numbers of "points" or "viewBox" lists.
std::vector<double> ParseNumberList(std::string_view text);

// Arc from `from` to `to` as cubic segments appended to `path` (endpoint parameterisation).
void AppendArc(Path& path, Point from, double rx, double ry, double xAxisRotationDegrees,
               bool largeArc, bool sweep, Point to);

// Polylines of a path after `m`, curves split finely enough for `tolerance` pixels.
struct Polyline {
    std::vector<Point> points;
    bool closed = false;
};
std::vector<Polyline> Flatten(const Path& path, const Matrix& m, double tolerance);

// Largest number of points one path may flatten into.
constexpr std::size_t kMaxPathPoints = 200000;

}  // namespace svg

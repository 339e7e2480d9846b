#pragma once
// Coverage of filled and stroked outlines on a pixel grid, with anti-aliasing: each pixel row
// is sampled on 16 sub-rows, and the spans of each sub-row count with their exact horizontal
// extent.
#include <vector>

#include "platform/svg/Geometry.h"

namespace svg {

enum class FillRule { NonZero, EvenOdd };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

struct StrokeStyle {
    double width = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    double miterLimit = 4;
};

// Coverage 0..1 per pixel, row by row.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> coverage;
};

// The area inside the outlines (closed implicitly).
Mask FillCoverage(const std::vector<Polyline>& outlines, FillRule rule, int width, int height);
// Outlines of the area a stroke covers; fill them with FillRule::NonZero. The polylines are in
// the stroke's own space (`toPixels` maps them to pixels afterwards) so a scaled stroke keeps
// its shape.
std::vector<Polyline> StrokeOutlines(const std::vector<Polyline>& lines, const StrokeStyle& style,
                                     const Matrix& toPixels);

}  // namespace svg

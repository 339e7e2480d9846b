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

// Coverage 0..1 per pixel of the rows top .. top + rows - 1 (the rows the outlines touch).
struct Mask {
    int width = 0, top = 0, rows = 0;
    std::vector<float> coverage;

    float At(int x, int y) const {
        return y < top || y >= top + rows ? 0.0f : coverage[static_cast<std::size_t>(y - top) * width + x];
    }
};

// The area inside the outlines (closed implicitly).
Mask FillCoverage(const std::vector<Polyline>& outlines, FillRule rule, int width, int height);
// Outlines of the area a stroke covers; fill them with FillRule::NonZero. The polylines are in
// the stroke's own space (`toPixels` maps them to pixels afterwards) so a scaled stroke keeps
// its shape.
std::vector<Polyline> StrokeOutlines(const std::vector<Polyline>& lines, const StrokeStyle& style,
                                     const Matrix& toPixels);

}  // namespace svg

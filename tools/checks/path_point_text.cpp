#include "path_point_text.h"

std::string PointText(std::int64_t x, std::int64_t y) {
    std::string text = "(";
    text += std::to_string(x);
    text += ", ";
    text += std::to_string(y);
    text += ')';
    return text;
}

std::string PathText(const std::vector<PathPoint>& points) {
    std::string text;
    for (const PathPoint& p : points) {
        if (!text.empty()) text += ' ';
        text += PointText(p);
    }
    return text;
}

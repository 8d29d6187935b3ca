/*
 * Parses NAME=V@T,... into a control index and a list of points whose times never go backwards.
 * ValueAt interpolates linearly between those points and holds the end values outside them.
 */
#include "tools/torva-render/ParameterRamp.h"

#include "tools/torva-render/ControlName.h"
#include "tools/common/ToolError.h"

ParameterRamp ParameterRamp::Parse(const std::string& text) {
  const std::string where = "--automate " + text + ": ";
  const size_t eq = text.find('=');
  if (eq == std::string::npos) throw BadInput(where + "expected NAME=V@T,V@T,...");
  ParameterRamp ramp;
  ramp.name_ = text.substr(0, eq);
  ramp.paramIndex_ = ControlIndexForName(ramp.name_);
  if (ramp.paramIndex_ < 0) {
    throw BadInput(where + "NAME must be one of " + ControlNameList());
  }

  const std::string list = text.substr(eq + 1);
  size_t start = 0;
  // Every point is checked as it is read. An empty item, such as one after a trailing comma, fails
  // ReadDecimal, so a parsed ramp always holds at least one point.
  for (;;) {
    const size_t comma = list.find(',', start);
    const std::string item =
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t at = item.find('@');
    Point p{};
    if (at == std::string::npos || !ReadDecimal(item.substr(0, at), &p.value) ||
        !ReadDecimal(item.substr(at + 1), &p.seconds)) {
      throw BadInput(where + "point \"" + item + "\" is not V@T");
    }
    if (p.value < 0.0 || p.value > 10.0) {
      throw BadInput(where + "value " + item.substr(0, at) + " is outside 0 to 10");
    }
    if (p.seconds < 0.0) throw BadInput(where + "time " + item.substr(at + 1) + " is negative");
    if (!ramp.points_.empty() && p.seconds < ramp.points_.back().seconds) {
      throw BadInput(where + "times must not go backwards");
    }
    ramp.points_.push_back(p);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ramp;
}

double ParameterRamp::ValueAt(double seconds) const {
  // For 2@1,5@1,7@3, times before 1 give 2, and time 1 itself gives 5, the last point at the first
  // time.
  if (seconds <= points_.front().seconds) {
    // Before the first point; with a jump at the very first time, the later
    // value already holds there.
    double v = points_.front().value;
    for (const Point& p : points_) {
      if (p.seconds == points_.front().seconds && seconds == p.seconds) v = p.value;
    }
    return v;
  }
  for (size_t i = 1; i < points_.size(); ++i) {
    const Point& a = points_[i - 1];
    const Point& b = points_[i];
    // Pairs whose end time has passed are skipped, so at a jump's time the later value holds. For
    // 2@0,8@4 at 1 s, t is 0.25 and the value is 3.5.
    if (seconds >= b.seconds) continue;
    const double t = (seconds - a.seconds) / (b.seconds - a.seconds);
    return a.value + (b.value - a.value) * t;
  }
  return points_.back().value;
}

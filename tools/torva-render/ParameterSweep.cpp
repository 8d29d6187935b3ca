/*
 * Parses NAME=V,V,... into a control index and a list of distinct plain values kept in the given
 * order. It throws BadInput at the first bad item.
 */
#include "tools/torva-render/ParameterSweep.h"

#include <algorithm>

#include "tools/common/ToolError.h"
#include "tools/torva-render/ControlName.h"

ParameterSweep ParameterSweep::Parse(const std::string& text) {
  const std::string where = "--response-sweep " + text + ": ";
  const size_t eq = text.find('=');
  if (eq == std::string::npos) throw BadInput(where + "expected NAME=V,V,...");
  ParameterSweep sweep;
  sweep.paramIndex_ = ControlIndexForName(text.substr(0, eq));
  if (sweep.paramIndex_ < 0) throw BadInput(where + "NAME must be one of " + ControlNameList());
  const std::string list = text.substr(eq + 1);
  for (size_t start = 0;;) {
    const size_t comma = list.find(',', start);
    const std::string item =
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    double v = 0.0;
    // An empty item, as in "mic=" or "mic=1,,2", is not a number.
    if (!ReadDecimal(item, &v)) throw BadInput(where + "\"" + item + "\" is not a number");
    if (v < 0.0 || v > 10.0) throw BadInput(where + "value " + item + " is outside 0 to 10");
    // Values are compared as parsed doubles, so "5" and "5.0" count as the same value.
    if (std::find(sweep.values_.begin(), sweep.values_.end(), v) != sweep.values_.end()) {
      throw BadInput(where + "value " + item + " is given twice");
    }
    sweep.values_.push_back(v);
    // The check comes after the push, so it is the thirteenth value that throws.
    if (static_cast<int>(sweep.values_.size()) > kMaxValues) {
      throw BadInput(where + "at most " + std::to_string(kMaxValues) + " values");
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return sweep;
}

#pragma once
#include <string>
#include <vector>

// The values one control takes in turn for a family of response curves,
// given on the command line as NAME=V,V,... (plain values, 0 to 10).
class ParameterSweep {
 public:
  // More curves than this no longer read apart in one plot.
  static constexpr int kMaxValues = 12;

  // Parses "NAME=V,V,...". Throws BadInput naming what is wrong: an unknown
  // name, an unreadable number, a value outside 0..10, a value given twice,
  // more than kMaxValues values.
  static ParameterSweep Parse(const std::string& text);

  int ParamIndex() const { return paramIndex_; }
  const std::vector<double>& Values() const { return values_; }

 private:
  int paramIndex_ = 0;
  std::vector<double> values_;
};

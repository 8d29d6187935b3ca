#pragma once

// How a parameter value crossing a seam is expressed: in the parameter's own
// units, or as the 0..1 position hosts and controls speak.
enum class ParamValueForm { Plain, Normalized };

#pragma once
#include <string>
#include <vector>

#include "tools/common/EffectSettings.h"

// The effect's magnitude response: the FFT of its settled impulse response
// (ImpulseResponse.h), left channel.
struct MagnitudeResponse {
  double sampleRate = 0.0;
  std::vector<double> db;  // per FFT bin, 0 .. n/2
  // Magnitude at `hz`, interpolated between bins.
  double DbAt(double hz) const;
};

MagnitudeResponse MeasureResponse(const EffectSettings& settings, double sampleRate);

// SVG documents: 20 Hz to 20 kHz on a logarithmic axis, dB upwards, with a
// legend naming each curve.

// The response at `settings` drawn over the one at the default settings.
std::string ResponseSvg(const MagnitudeResponse& atSettings, const MagnitudeResponse& atDefaults,
                        const std::string& settingsText);

// A family: one curve per value of one control, the others fixed.
struct FamilyCurve {
  std::string valueText;  // "2.5"
  MagnitudeResponse response;
};
std::string ResponseFamilySvg(const std::string& controlName,
                              const std::vector<FamilyCurve>& curves,
                              const std::string& settingsText);

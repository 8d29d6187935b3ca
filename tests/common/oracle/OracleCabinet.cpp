/*
 * Runs the reference signal path frame by frame. Shared parameter smoothers feed three filter
 * sections in series per channel (character, size, mic), followed by a level and soft-shaping
 * step, a smoothed gain and a DC blocker. Smoother states and filter histories persist across
 * blocks; only the smoothing coefficients are set again each block.
 */
#include "tests/common/oracle/OracleCabinet.h"

OracleCabinet::OracleCabinet(const OracleMath& math)
    : math_(math),
      characterL_(MakeOracleCharacterFilter(math)),
      characterR_(MakeOracleCharacterFilter(math)),
      sizeL_(MakeOracleSizeFilter(math)),
      sizeR_(MakeOracleSizeFilter(math)),
      micL_(MakeOracleMicFilter(math)),
      micR_(MakeOracleMicFilter(math)) {}

double OracleCabinet::Blocker::Step(double x) {
  // A constant input of 1 from rest gives 1, then 0.999, then 0.998001, decaying toward 0.
  const double y = 0.999 * previousOutput + (x - previousInput);
  previousInput = x;
  previousOutput = y;
  return y;
}

double OracleCabinet::LevelAndShape(double m, double v) const {
  // With m = 0.15 (mic at 0) the factor is 10^(-0.2175), about 0.61. The subtracted shaping terms
  // are scaled by 1e-4 and 2e-4.
  const double u = math_.exp10((m * -29.0) / 20.0) * v;
  const double u3 = (u * u) * u;
  return u - (math_.sin(u3 * u) * 0.0001 + math_.tanh(u3) * 0.0002);
}

void OracleCabinet::ProcessBlock(const double* const* inputs, double* const* outputs, int frames,
                                 double fs) {
  for (Smoother* s : {&mic_, &size_, &character_, &gain_, &sizeScale_}) {
    // At 48 kHz, b1 is about 0.99987 and a0 about 0.00013, so each Advance moves a smoother only a
    // small step toward its target.
    s->b1 = math_.exp((1.0 / fs) * -6.283185307179586);
    s->a0 = 1.0 - s->b1;
  }
  const double characterTarget = character / 10.0;
  const double gainTarget = (output / 10.0) * 2.0;
  const double sizeTarget = size / 10.0;
  const double micTarget = (mic / 10.0) * 0.35 + 0.15;
  // size at 5 gives 0.18, at 0 gives 0.10, and at 10 gives 0.26.
  const double sizeScaleTarget = 0.18 - (1.0 - 2.0 * sizeTarget) * 0.07999999999999999;
  // Targets and coefficients are set even for an empty block, but no smoother or filter state
  // changes.
  if (frames <= 0) return;

  // The call order is part of the model. Per frame, mic advances eight times, size six times, and
  // character, sizeScale and gain twice each, so any reordering changes every later value.
  for (int i = 0; i < frames; ++i) {
    const double m1 = mic_.Advance(micTarget);
    const double s1 = size_.Advance(sizeTarget);
    const double c1 = character_.Advance(characterTarget);
    characterL_.UpdateCoefficients(fs, c1, 1.0 - (s1 / 3.0 + m1));
    const double m2 = mic_.Advance(micTarget);
    const double s2 = size_.Advance(sizeTarget);
    const double c2 = character_.Advance(characterTarget);
    characterR_.UpdateCoefficients(fs, c2, 1.0 - (s2 / 3.0 + m2));
    const double s3 = size_.Advance(sizeTarget);
    const double k1 = sizeScale_.Advance(sizeScaleTarget);
    sizeL_.UpdateCoefficients(fs, k1, s3);
    const double s4 = size_.Advance(sizeTarget);
    const double k2 = sizeScale_.Advance(sizeScaleTarget);
    sizeR_.UpdateCoefficients(fs, k2, s4);
    const double m3 = mic_.Advance(micTarget);
    const double s5 = size_.Advance(sizeTarget);
    const double m4 = mic_.Advance(micTarget);
    micL_.UpdateCoefficients(fs, m4, s5 / 3.0 + m3);
    const double m5 = mic_.Advance(micTarget);
    const double s6 = size_.Advance(sizeTarget);
    const double m6 = mic_.Advance(micTarget);
    micR_.UpdateCoefficients(fs, m6, s6 / 3.0 + m5);

    const double inL = inputs[0][i];
    const double inR = inputs[1][i];
    const double vL = micL_.ProcessSample(sizeL_.ProcessSample(characterL_.ProcessSample(inL)));
    const double vR = micR_.ProcessSample(sizeR_.ProcessSample(characterR_.ProcessSample(inR)));
    const double dL = LevelAndShape(mic_.Advance(micTarget), vL);
    const double dR = LevelAndShape(mic_.Advance(micTarget), vR);
    const double oL = gain_.Advance(gainTarget) * dL;
    const double oR = gain_.Advance(gainTarget) * dR;

    // A bypass value below 1 truncates to 0 and copies the input through. The smoothers, filters
    // and levels still run, so switching back resumes from the current state.
    const int b = static_cast<int>(bypass);
    if (b == 0) {
      outputs[0][i] = inL;
      outputs[1][i] = inR;
    } else {
      outputs[0][i] = dcL_.Step(oL);
      outputs[1][i] = dcR_.Step(oR);
    }
  }
}

#pragma once

// The effect's parameter indexes, apart from the effect class: the editor
// layout binds its controls to them without seeing the effect or its
// binding, so it is compiled once for every module. TORVA derives from this,
// so TORVA::kMic and the like name them too.
struct IParamRecord;

struct TorvaParams {
  enum ParamIndex : int { kMic = 0, kSize, kCharacter, kOutput, kBypass, kNumParams };

  // Sets `param` up as parameter `index` (name, range, step, default): the
  // effect's constructor and the tools' option checks share it. Any thread.
  static void SetUpParam(int index, IParamRecord& param);
};

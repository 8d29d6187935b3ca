/*
 * Builds the cabinet's editor. It registers the images, then creates a fixed-size graphics surface
 * and attaches controls in a fixed order: the backdrop, the bypass switch drawn from the logo, and
 * then one knob for each kKnobs entry. That attachment order sets the control positions that
 * TorvaControlIndex names, so the two must be changed together.
 */
#include "effect/TorvaEditor.h"

#include "effect/TorvaParams.h"
#include "effect/resources/TorvaImages.h"
#include "framework/graphics/EditorBackend.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IKnobMultiControl.h"
#include "framework/graphics/ISwitchControl.h"

namespace {
constexpr int kEditorWidth = 702;
constexpr int kEditorHeight = 436;
constexpr int kEditorFrameRate = 25;
// Each knob's image strip is loaded with this many frames.
constexpr int kKnobFrames = 61;
constexpr IColour kPanelColour{255, 51, 51, 52};

// The microphone sweeps its range over half its width, the knobs over twice
// their height.
constexpr double kMicGearing = 0.5;
constexpr double kKnobGearing = 2.0;

// One knob: its image strip, its top-left corner, the parameter it drives, and its drag direction
// and gearing.
struct KnobPlacement {
  int imageId;
  const char* imageName;
  int x, y;
  int param;
  KnobDirection direction;
  double gearing;
};

// In attachment (and drawing) order after the logo.
constexpr KnobPlacement kKnobs[] = {
    {kImageMic, kImageMicName, 182, 0, TorvaParams::kMic, KnobDirection::Horizontal, kMicGearing},
    {kImageSize, kImageSizeName, 25, 77, TorvaParams::kSize, KnobDirection::Vertical, kKnobGearing},
    {kImageCharacter, kImageCharacterName, 25, 181, TorvaParams::kCharacter,
     KnobDirection::Vertical, kKnobGearing},
    {kImageOutput, kImageOutputName, 25, 285, TorvaParams::kOutput, KnobDirection::Vertical,
     kKnobGearing},
};
}  // namespace

IEditorLink* BuildTorvaEditor(IFxBase* plugin) {
  // Runs before any bitmap resource is loaded below.
  RegisterTorvaImages();
  IGraphics* g = CreateEditorGraphics(plugin, kEditorWidth, kEditorHeight, kEditorFrameRate);
  // Around the editor in a larger window: the colour of the cabinet's rim.
  g->SetPanelColour(kPanelColour);
  g->AttachBackdrop(new IBitmapControl(
      plugin, 0, 0, -1, g->LoadBitmapResource(kImageBackground, kImageBackgroundName, 1),
      BlendOpaque));
  // The logo has two frames, one for each value of the integer Bypass parameter, which runs from 0
  // to 1.
  const IBitmapView logo = g->LoadBitmapResource(kImageBypass, kImageBypassName, 2);
  g->AddControl(new ISwitchControl(plugin, 24, 12, TorvaParams::kBypass, logo, BlendNormal));
  // Table order gives these knobs control positions 2 to 5.
  for (const KnobPlacement& k : kKnobs) {
    const IBitmapView strip = g->LoadBitmapResource(k.imageId, k.imageName, kKnobFrames);
    g->AddControl(new IKnobMultiControl(plugin, k.x, k.y, k.param, strip, k.direction, k.gearing));
  }
  return g;
}

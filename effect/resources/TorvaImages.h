#pragma once

// The editor's six images: resource ids and names, identical in both modules.
// Frames are stacked top to bottom. Each is also carried at twice the size
// under its id + kDoubleSizeImageIdOffset (framework/graphics/ImageResource.h).
enum TorvaImageId : int {
  kImageBackground = 101,
  kImageMic = 102,
  kImageCharacter = 103,
  kImageBypass = 104,
  kImageSize = 105,
  kImageOutput = 106,
};

constexpr const char* kImageBackgroundName = "resources/img/BG.png";
constexpr const char* kImageMicName = "resources/img/MIC.png";
constexpr const char* kImageCharacterName = "resources/img/CHA.png";
constexpr const char* kImageBypassName = "resources/img/BYPASS.png";
constexpr const char* kImageSizeName = "resources/img/SIZE.png";
constexpr const char* kImageOutputName = "resources/img/OUT.png";

// Makes the images findable by id before the first editor loads them. Where
// they are system resources of the module (Windows) there is nothing to do;
// where they are embedded in the binary this registers them, once. Any
// thread; calling it again does nothing.
void RegisterTorvaImages();

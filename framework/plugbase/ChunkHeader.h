#pragma once
#include <cstdint>

#include "framework/plugbase/StateChunk.h"

// The header in front of every program and bank chunk: a magic number and
// the format version, two little-endian 32-bit integers. Written by the core
// and read by the VST2 binding's chunk requests.
struct ChunkHeader {
  static constexpr int32_t kMagic = 0x70666674;
  static constexpr int32_t kVersion = 0x00010000;
  static constexpr int kBytes = 8;

  // Clears the chunk and writes the header.
  static void Write(StateChunk& chunk);

  // Where the body of `chunk` starts and the version the header names. A
  // chunk without the magic is all body (version 0); one with the magic but
  // too short for the version has no body (-1).
  struct Parsed {
    int bodyPos = 0;
    int32_t version = 0;
  };
  static Parsed Parse(const StateChunk& chunk);
};

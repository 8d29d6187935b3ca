/*
 * Writes and reads the chunk header. Parse falls back to body 0 and version 0 unless the magic is
 * read.
 */
#include "framework/plugbase/ChunkHeader.h"

void ChunkHeader::Write(StateChunk& chunk) {
  chunk.Clear();
  chunk.PutInt32(kMagic);
  chunk.PutInt32(kVersion);
}

ChunkHeader::Parsed ChunkHeader::Parse(const StateChunk& chunk) {
  Parsed header;
  int32_t magic = 0;
  if (chunk.GetInt32(&magic, 0) < 0 || magic != kMagic) return header;
  // The version sits right after the magic, at byte 4.
  if (chunk.GetInt32(&header.version, 4) < 0) {
    header.bodyPos = -1;
    header.version = 0;
    return header;
  }
  header.bodyPos = kBytes;
  return header;
}

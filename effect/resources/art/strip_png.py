#!/usr/bin/python3
# Writes a filmstrip (frames stacked top to bottom) as a PNG in which every
# frame can be inflated on its own:
#   strip_png.py FILE FRAMES     re-encodes FILE in place
#
# Each frame's rows form their own deflate segment: the compressor is fully
# flushed at every frame boundary (byte-aligned, no match reaching back), and
# a frame's first row uses no filter that reads the row above (None or Sub).
# The private, unsafe-to-copy chunk "frIX", before the image data, records
#   frame count (4 bytes), frame height in rows (4 bytes),
#   per frame: the offset of its segment in the concatenated image data (4)
# all big-endian. Any PNG reader still sees one ordinary image; the editor
# inflates only the frames it draws.
import struct
import sys
import zlib

import numpy as np
from PIL import Image

INDEX_CHUNK = b"frIX"


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def filtered_rows(raw, bpp, first_row_of_frame):
    """raw: (h, rowbytes) uint8. Per row the filter (0..4) whose output has
    the smallest sum of absolute signed bytes, as PNG encoders usually pick;
    rows that start a frame may only use None or Sub."""
    h, n = raw.shape
    x = raw.astype(np.int16)
    up = np.zeros_like(x)
    up[1:] = x[:-1]
    left = np.zeros_like(x)
    left[:, bpp:] = x[:, :-bpp]
    upleft = np.zeros_like(x)
    upleft[1:, bpp:] = x[:-1, :-bpp]
    p = left + up - upleft
    pa, pb, pc = np.abs(p - left), np.abs(p - up), np.abs(p - upleft)
    paeth = np.where((pa <= pb) & (pa <= pc), left, np.where(pb <= pc, up, upleft))
    candidates = [
        x,
        x - left,
        x - up,
        x - ((left + up) >> 1),
        x - paeth,
    ]
    candidates = [(c & 0xFF).astype(np.uint8) for c in candidates]
    cost = np.stack([np.abs(c.astype(np.int8).astype(np.int32)).sum(axis=1) for c in candidates])
    cost[2:, first_row_of_frame] = np.iinfo(np.int32).max
    choice = cost.argmin(axis=0)
    out = np.empty((h, n + 1), dtype=np.uint8)
    out[:, 0] = choice
    stacked = np.stack(candidates)
    out[:, 1:] = stacked[choice, np.arange(h)]
    return out


def encode(pixels, frames):
    """pixels: (h, w, 3 or 4) uint8 array; h a multiple of frames."""
    h, w, channels = pixels.shape
    if frames < 1 or h % frames != 0:
        raise ValueError("height %d does not split into %d frames" % (h, frames))
    fh = h // frames
    colour_type = 6 if channels == 4 else 2
    raw = pixels.reshape(h, w * channels)
    starts = np.zeros(h, dtype=bool)
    starts[::fh] = True
    rows = filtered_rows(raw, channels, starts)

    comp = zlib.compressobj(9, zlib.DEFLATED, 15, 9)
    segments, offsets, at = [], [], 0
    for f in range(frames):
        data = comp.compress(rows[f * fh:(f + 1) * fh].tobytes())
        data += comp.flush(zlib.Z_FINISH if f == frames - 1 else zlib.Z_FULL_FLUSH)
        if f == 0:
            # The segment begins after the two-byte stream header.
            offsets.append(2)
        else:
            offsets.append(at)
        segments.append(data)
        at += len(data)

    index = struct.pack(">II", frames, fh) + b"".join(struct.pack(">I", o) for o in offsets)
    out = [b"\x89PNG\r\n\x1a\n",
           chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0)),
           chunk(INDEX_CHUNK, index)]
    # One image data chunk per frame, so that reading a frame touches (and
    # checks) little more than its own bytes.
    out += [chunk(b"IDAT", s) for s in segments]
    out.append(chunk(b"IEND", b""))
    return b"".join(out)


def save_strip(image, path, frames):
    mode = "RGBA" if image.mode == "RGBA" else "RGB"
    pixels = np.asarray(image.convert(mode))
    with open(path, "wb") as f:
        f.write(encode(pixels, frames))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: strip_png.py FILE FRAMES")
    path, frames = sys.argv[1], int(sys.argv[2])
    im = Image.open(path)
    im.load()
    save_strip(im, path, frames)

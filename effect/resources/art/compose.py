#!/usr/bin/python3
# Builds the editor's six images, at 1x and at 2x ("NAME@2x.png"), from the
# Blender renders and 2-D drawing:
#   compose.py RENDERS IMGDIR PREVIEW_DIR
# RENDERS holds knob/knob_NN.png, mic/mic.png and grille/grille.png; the
# editor at its defaults goes to PREVIEW_DIR/editor.png and editor@2x.png.
#
# Geometry is written in 1x editor pixels throughout; S, the scale being
# drawn, turns it into output pixels. Both sets come from the same renders
# and the same drawing, so they differ only in sharpness. Strips are written
# so that each frame inflates on its own (strip_png.py).
#
# Everything is mixed in premultiplied floating point and written with
# straight alpha, colour zero wherever alpha is zero; scaling always averages
# premultiplied pixels, so no edge picks up the colour of the transparent
# surroundings. The 2-D parts take their light from the upper left like the
# renders.
import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import strip_png  # noqa: E402

W, H = 702, 436
PANEL_W = 123
FRAMES = 61
LATO = "/usr/share/fonts/truetype/lato/"

# Where the controls sit (left, top, frame width, frame height).
KNOBS = {"SIZE": (25, 77, 75, 75), "CHA": (25, 181, 75, 74), "OUT": (25, 285, 76, 74)}
MIC_AT = (182, 0)
MIC_FRAME = (475, 376)
# The speaker's centre in editor pixels (grille_scene.py) and the microphone's
# travel from frame 0 to frame 60: the drag that sweeps the value, so the head
# stays under the pointer.
SPEAKER_X = 372.0
MIC_TRAVEL = 237.5
LOGO_AT = (24, 12)
LOGO_FRAME = (74, 24)
WELL_R = 37.0


# ---------------------------------------------------------------- helpers

def load(path):
    """Straight RGBA float image."""
    im = Image.open(path).convert("RGBA")
    return np.asarray(im, dtype=np.float64) / 255.0


def premul(a):
    out = a.copy()
    out[..., :3] *= a[..., 3:4]
    return out


def unpremul(p):
    out = p.copy()
    alpha = p[..., 3:4]
    safe = np.where(alpha > 0, alpha, 1.0)
    out[..., :3] = np.where(alpha > 0, p[..., :3] / safe, 0.0)
    return out


def shrink(p, k):
    """Box average by an integer factor (premultiplied input)."""
    h, w = p.shape[0] // k, p.shape[1] // k
    return p[:h * k, :w * k].reshape(h, k, w, k, -1).mean(axis=(1, 3))


def over(dst, src):
    """Premultiplied src over premultiplied dst."""
    return src + dst * (1.0 - src[..., 3:4])


def to_image(straight):
    """Straight float RGBA to 8-bit; transparent pixels carry colour zero."""
    q = np.clip(np.rint(straight * 255.0), 0, 255).astype(np.uint8)
    q[q[..., 3] == 0] = 0
    return Image.fromarray(q, "RGBA")


def save(im, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    im.save(path, optimize=True)


def disc_coverage(h, w, cx, cy, r, ss=4):
    """Antialiased coverage of a disc, by supersampling."""
    ys = (np.arange(h * ss) + 0.5) / ss
    xs = (np.arange(w * ss) + 0.5) / ss
    d = np.hypot(xs[None, :] - cx, ys[:, None] - cy)
    return (d <= r).astype(np.float64).reshape(h, ss, w, ss).mean(axis=(1, 3))


def text_layer(size, text, font, px, xy, anchor, spacing=0.0, ss=4):
    """Coverage (0..1) of text drawn at 1/ss scale from a ss-times canvas,
    with extra letter spacing in output pixels."""
    w, h = size
    canvas = Image.new("L", (w * ss, h * ss), 0)
    draw = ImageDraw.Draw(canvas)
    f = ImageFont.truetype(font, int(round(px * ss)))
    widths = [draw.textlength(ch, font=f) for ch in text]
    total = sum(widths) + spacing * ss * (len(text) - 1)
    x, y = xy[0] * ss, xy[1] * ss
    if anchor[0] == "m":
        x -= total / 2
    elif anchor[0] == "r":
        x -= total
    for ch, cw in zip(text, widths):
        draw.text((x, y), ch, font=f, fill=255, anchor="l" + anchor[1])
        x += cw + spacing * ss
    a = np.asarray(canvas, dtype=np.float64) / 255.0
    return a.reshape(h, ss, w, ss).mean(axis=(1, 3))


def paint(p, coverage, rgb, opacity=1.0):
    """Premultiplied paint of a flat colour through a coverage mask."""
    layer = np.zeros(p.shape)
    a = coverage * opacity
    layer[..., 0:3] = a[..., None] * np.asarray(rgb, dtype=np.float64)[None, None, :] / 255.0
    layer[..., 3] = a
    return over(p, layer)


def shifted(a, dx, dy):
    out = np.zeros_like(a)
    h, w = a.shape[:2]
    out[max(dy, 0):h + min(dy, 0), max(dx, 0):w + min(dx, 0)] = \
        a[max(-dy, 0):h + min(-dy, 0), max(-dx, 0):w + min(-dx, 0)]
    return out


# ---------------------------------------------------------------- knobs

def knob_frames(renders, S):
    """61 wells of 74 px (times S): the render cut to the well's circle."""
    frames = []
    for i in range(FRAMES):
        src = load(os.path.join(renders, "knob", "knob_%02d.png" % i))
        k = src.shape[0] // int(2 * WELL_R)
        n = src.shape[0]
        # Cut a little inside the chamfer's outer edge, so the antialiased
        # rim carries the chamfer's colour and none of the panel rendered
        # around it (the background has its own panel there).
        cut = (WELL_R - 0.8) * k
        cov = disc_coverage(n, n, n / 2, n / 2, cut, ss=2)
        # The outermost pixel and a half take the colour found just inside
        # them on the same radius: the chamfer darkens steeply towards its
        # rim, and a partly covered edge pixel must carry the colour of the
        # opaque rim beside it, or it composites as a dark outline.
        inner = cut - 1.5 * k
        ys, xs = np.mgrid[0:n, 0:n]
        dx, dy = xs + 0.5 - n / 2, ys + 0.5 - n / 2
        r = np.hypot(dx, dy)
        scale = np.where(r > inner, inner / np.maximum(r, 1e-9), 1.0)
        sx = np.clip((n / 2 + dx * scale - 0.5).round().astype(int), 0, n - 1)
        sy = np.clip((n / 2 + dy * scale - 0.5).round().astype(int), 0, n - 1)
        src = src[sy, sx]
        src[..., 3] = cov
        frames.append(shrink(premul(src), k // S))
    return frames


def knob_strip(frames, fw, fh, S):
    # The well sits where it does at 1x, in whole 1x pixels, at every scale.
    d1 = int(2 * WELL_R)
    ox, oy = (fw - d1 + 1) // 2 * S, (fh - d1 + 1) // 2 * S
    fw, fh = fw * S, fh * S
    strip = np.zeros((fh * FRAMES, fw, 4))
    d = frames[0].shape[0]
    for i, f in enumerate(frames):
        strip[i * fh + oy:i * fh + oy + d, ox:ox + d] = f
    return strip


# ---------------------------------------------------------------- microphone

def mic_frames(renders, S):
    src = premul(load(os.path.join(renders, "mic", "mic.png")))
    k = src.shape[0] // MIC_FRAME[1] // S      # render pixels per output pixel
    sw = src.shape[1] // k
    pad = 24 * S
    phases = []
    for ph in range(k):
        # The sprite shifted right by ph / k pixels, then scaled down.
        big = np.zeros((src.shape[0], (sw + 2 * pad) * k, 4))
        big[:, pad * k + ph:pad * k + ph + src.shape[1]] = src
        small = shrink(big, k)
        # A soft shadow on the grille behind, thrown down and right.
        alpha = Image.fromarray(np.uint8(np.rint(small[..., 3] * 255)), "L")
        blur = np.asarray(alpha.filter(ImageFilter.GaussianBlur(5 * S)),
                          dtype=np.float64) / 255.0
        shadow = np.zeros_like(small)
        shadow[..., 3] = shifted(blur, 9 * S, 7 * S) * 0.55
        phases.append(over(shadow, small))
    fw, fh = MIC_FRAME[0] * S, MIC_FRAME[1] * S
    # The microphone's axis in frame 0 (over the speaker's centre) and 60.
    x0 = (SPEAKER_X - MIC_AT[0]) * S
    x1 = x0 + MIC_TRAVEL * S
    axis = pad + sw / 2.0           # the axis in a sprite
    strip = np.zeros((fh * FRAMES, fw, 4))
    for i in range(FRAMES):
        x = x0 + (x1 - x0) * i / (FRAMES - 1) - axis
        q = int(math.floor(x * k + 0.5))
        ix, ph = q // k, q % k
        sprite = phases[ph]
        sx0 = max(0, -ix)
        sx1 = min(sprite.shape[1], fw - ix)
        strip[i * fh:(i + 1) * fh, ix + sx0:ix + sx1] = sprite[:fh, sx0:sx1]
    return strip


# ---------------------------------------------------------------- logo

def logo_strip(S):
    fw, fh = LOGO_FRAME[0] * S, LOGO_FRAME[1] * S
    cov = text_layer((fw, fh), "TORVA", LATO + "Lato-Black.ttf", 17.0 * S,
                     (fw / 2, fh / 2 + 0.5 * S), "mm", spacing=2.2 * S, ss=8)
    white = np.zeros((fh, fw, 4))
    # A faint top-to-bottom sheen on the white letters.
    shade = np.linspace(1.0, 0.90, fh)[:, None]
    for c, v in enumerate((0.97, 0.97, 0.95)):
        white[..., c] = cov * v * shade
    white[..., 3] = cov

    # Lit: the letters in red with a glow of the same red around them (so
    # their edges stay the letters' colour) and a hotter core.
    red = np.zeros((fh, fw, 4))
    glow_src = Image.fromarray(np.uint8(np.rint(cov * 255)), "L")
    glow = np.asarray(glow_src.filter(ImageFilter.GaussianBlur(2.2 * S)),
                      dtype=np.float64) / 255.0
    glow = np.clip(glow * 1.4 - 0.03, 0, 1) * 0.7
    red = paint(red, glow, (255, 52, 36))
    core = paint(np.zeros((fh, fw, 4)), cov, (255, 52, 36))
    hot = np.asarray(glow_src.filter(ImageFilter.MinFilter(4 * S + 1)),
                     dtype=np.float64) / 255.0
    core = paint(core, hot * cov, (255, 112, 88), 0.5)
    red = over(red, core)
    return np.concatenate([white, red], axis=0)


# ---------------------------------------------------------------- background

def panel(S):
    rng = np.random.RandomState(20261212)
    h, w = H * S, (PANEL_W + 8) * S
    # Brushed aluminium, anodised nearly black: streaks along the rows.
    noise = rng.normal(0.0, 1.0, (h, w + 80 * S))
    kernel = np.ones(41 * S) / (41.0 * S)
    streak = np.apply_along_axis(lambda r: np.convolve(r, kernel, mode="same"), 1,
                                 noise)[:, 40 * S:40 * S + w]
    streak = streak / streak.std()
    fine = rng.normal(0.0, 1.0, (h, w)) * 0.35
    yy, xx = np.mgrid[0:h, 0:w]
    light = 1.0 - 0.10 * (xx / w) - 0.22 * (yy / h)
    base = np.array([36.0, 37.0, 40.0]) / 255.0
    img = np.zeros((h, w, 4))
    for c in range(3):
        img[..., c] = base[c] * light + (streak * 2.2 + fine * 1.5) / 255.0
    img[..., 3] = 1.0
    # Edges of the plate: lit along the top and left, shaded at the right.
    img[0:S, :, :3] += 22 / 255.0
    img[S:2 * S, :, :3] += 8 / 255.0
    img[:, 0:S, :3] += 14 / 255.0
    img[:, (PANEL_W - 2) * S:(PANEL_W - 1) * S, :3] += 6 / 255.0
    img[:, (PANEL_W - 1) * S:PANEL_W * S, :3] *= 0.45
    return np.clip(img[:, :PANEL_W * S], 0, 1)


def plate(p, S, x0, y0, x1, y1, r=4.0):
    """A recessed plate: darker floor, shadowed top-left inner edge, lit
    bottom-right inner edge."""
    h, w = p.shape[:2]
    ss = 4
    ys = (np.arange(h * ss) + 0.5) / ss / S
    xs = (np.arange(w * ss) + 0.5) / ss / S
    X, Y = np.meshgrid(xs, ys)

    def rounded(ax0, ay0, ax1, ay1, rr):
        cx = np.clip(X, ax0 + rr, ax1 - rr)
        cy = np.clip(Y, ay0 + rr, ay1 - rr)
        inside = np.hypot(X - cx, Y - cy) <= rr
        return inside.astype(np.float64).reshape(h, ss, w, ss).mean(axis=(1, 3))

    outer = rounded(x0, y0, x1, y1, r)
    inner_lit = rounded(x0, y0, x1 - 1, y1 - 1, r)
    inner_shade = rounded(x0 + 1, y0 + 1, x1, y1, r)
    p = paint(p, outer, (60, 62, 66), 0.9)                 # bright rim (lit edge)
    p = paint(p, inner_shade, (6, 6, 7), 0.95)             # shadowed edge
    p = paint(p, rounded(x0 + 1, y0 + 1, x1 - 1, y1 - 1, r - 1), (17, 17, 19), 1.0)
    del inner_lit
    return p


def screw(p, S, cx, cy, r=3.6):
    h, w = p.shape[:2]
    cov = disc_coverage(h, w, cx * S, cy * S, r * S)
    p = paint(p, disc_coverage(h, w, (cx + 0.6) * S, (cy + 0.6) * S, (r + 0.6) * S), (0, 0, 0),
              0.6)
    ys, xs = np.mgrid[0:h, 0:w]
    t = np.clip((((xs + 0.5) / S - cx) + ((ys + 0.5) / S - cy)) / (2.4 * r) + 0.5, 0, 1)
    grey = (1 - t) * 170 + t * 60
    layer = np.zeros(p.shape)
    layer[..., 0] = layer[..., 1] = layer[..., 2] = cov * grey / 255.0
    layer[..., 3] = cov
    p = over(p, layer)
    # A cross head, cut at an angle.
    ss = 4
    Y, X = np.mgrid[0:h * ss, 0:w * ss]
    X = (X + 0.5) / ss / S - cx
    Y = (Y + 0.5) / ss / S - cy
    a = math.radians(28)
    u = X * math.cos(a) + Y * math.sin(a)
    v = -X * math.sin(a) + Y * math.cos(a)
    slot = (((np.abs(u) < 0.55) & (np.abs(v) < r * 0.72)) |
            ((np.abs(v) < 0.55) & (np.abs(u) < r * 0.72))).astype(np.float64)
    slot = slot.reshape(h, ss, w, ss).mean(axis=(1, 3))
    return paint(p, slot, (18, 18, 20), 0.9)


def labels(p, S):
    bold, regular = LATO + "Lato-Bold.ttf", LATO + "Lato-Semibold.ttf"
    size = (W * S, H * S)
    ink, soft = (214, 212, 205), (150, 150, 148)

    def put(text, font, px, x, y, anchor, spacing, colour):
        nonlocal p
        cov = text_layer(size, text, font, px * S, (x * S, y * S), anchor, spacing * S)
        p = paint(p, shifted(cov, 0, S), (0, 0, 0), 0.6)
        p = paint(p, cov, colour)

    sections = [("SIZE", "small", "big", KNOBS["SIZE"]), ("CHARACTER", "soft", "punch", KNOBS["CHA"]),
                ("OUTPUT", "0", "10", KNOBS["OUT"])]
    for name, lo, hi, (x, y, fw, fh) in sections:
        cx = x + fw / 2.0
        put(name, bold, 9.0, cx, y - 10.5, "ms", 1.6, ink)
        put(lo, regular, 8.0, x - 2, y + fh + 7.5, "ls", 0.5, soft)
        put(hi, regular, 8.0, x + fw + 2, y + fh + 7.5, "rs", 0.5, soft)
        # Scale dots just outside the well, for the eleven whole values.
        cy = y + fh / 2.0
        for k in range(11):
            a = math.radians(-135 + 27 * k)
            dx, dy = 41.5 * math.sin(a), -41.5 * math.cos(a)
            big = k in (0, 5, 10)
            cov = disc_coverage(H * S, W * S, (cx + dx) * S, (cy + dy) * S,
                                (1.25 if big else 0.9) * S)
            p = paint(p, cov, (190, 190, 186) if big else (120, 120, 118))
    put("FennickAudioLab", LATO + "Lato-BoldItalic.ttf", 10.5, PANEL_W / 2.0, 420.0, "ms", 0.3,
        (176, 174, 168))
    # A hairline above the maker's name.
    line = np.zeros((H * S, W * S))
    line[402 * S:403 * S, 22 * S:(PANEL_W - 22) * S] = 1.0
    p = paint(p, line, (0, 0, 0), 0.55)
    p = paint(p, shifted(line, 0, S), (80, 80, 84), 0.6)
    return p


def background(renders, S):
    bg = np.zeros((H * S, W * S, 4))
    grille = load(os.path.join(renders, "grille", "grille.png"))
    g = shrink(grille, grille.shape[0] // (H * S))     # columns 118..701
    # A gentle falloff away from the light, as a lens would show it.
    yy, xx = np.mgrid[0:H * S, 0:g.shape[1]]
    fall = 1.08 - 0.22 * np.hypot(((xx + 0.5) / S - 0.5 + 118 - 250) / 700.0,
                                  ((yy + 0.5) / S - 0.5 - 60) / 500.0)
    g[..., :3] *= fall[..., None]
    bg[:, 118 * S:] = g
    bg[:, :PANEL_W * S] = panel(S)
    # The panel throws a thin shadow onto the tolex frame.
    shade = np.repeat(np.array([0.55, 0.75, 0.9]), S)
    bg[:, PANEL_W * S:(PANEL_W + 3) * S, :3] *= shade[None, :, None]
    bg = plate(bg, S, LOGO_AT[0] - 5, LOGO_AT[1] - 3, LOGO_AT[0] + LOGO_FRAME[0] + 5,
               LOGO_AT[1] + LOGO_FRAME[1] + 3, 4.0)
    for sx, sy in ((9, 9), (PANEL_W - 10, 9), (9, H - 10), (PANEL_W - 10, H - 10)):
        bg = screw(bg, S, sx + 0.5, sy + 0.5)
    bg = labels(bg, S)
    bg[..., 3] = 1.0
    return np.clip(bg, 0, 1)


# ---------------------------------------------------------------- editor picture

def blit_alpha(dst, src, x, y):
    """The product's alpha copy at weight 1.0, to the integer: per colour
    d = s + trunc((d - s) * (255 - sA) / 256); sA = 255 copies, 0 skips."""
    h, w = src.shape[:2]
    d = dst[y:y + h, x:x + w].astype(np.int32)
    s = src.astype(np.int32)
    sa = s[..., 3:4]
    t = (d[..., :3] - s[..., :3]) * (255 - sa)
    mixed = s[..., :3] + np.where(t < 0, -((-t) // 256), t // 256)
    rgb = np.where(sa == 255, s[..., :3], np.where(sa == 0, d[..., :3], mixed))
    dst[y:y + h, x:x + w, :3] = rgb.astype(np.uint8)
    dst[y:y + h, x:x + w, 3] = np.minimum(d[..., 3] + s[..., 3], 255).astype(np.uint8)


def frame(strip_img, index, fh):
    a = np.asarray(strip_img)
    return a[index * fh:(index + 1) * fh]


def compose(renders, imgdir, preview, S):
    suffix = "" if S == 1 else "@%dx" % S
    images = {}
    images["BG"] = to_image(background(renders, S)).convert("RGB")
    knobs = knob_frames(renders, S)
    for name, (_, _, fw, fh) in KNOBS.items():
        images[name] = to_image(unpremul(knob_strip(knobs, fw, fh, S)))
    images["MIC"] = to_image(unpremul(mic_frames(renders, S)))
    images["BYPASS"] = to_image(unpremul(logo_strip(S)))
    for name, im in images.items():
        path = os.path.join(imgdir, name + suffix + ".png")
        if name == "BG":
            save(im, path)
        else:
            strip_png.save_strip(im, path, 2 if name == "BYPASS" else FRAMES)

    # The editor at its defaults: bypass lit, microphone left, knobs centred.
    shot = np.asarray(images["BG"].convert("RGBA")).copy()
    blit_alpha(shot, frame(images["BYPASS"], 1, LOGO_FRAME[1] * S), LOGO_AT[0] * S,
               LOGO_AT[1] * S)
    blit_alpha(shot, frame(images["MIC"], 0, MIC_FRAME[1] * S), MIC_AT[0] * S, MIC_AT[1] * S)
    for name, (x, y, fw, fh) in KNOBS.items():
        blit_alpha(shot, frame(images[name], 30, fh * S), x * S, y * S)
    save(Image.fromarray(shot, "RGBA").convert("RGB"),
         os.path.join(preview, "editor" + suffix + ".png"))


def main():
    renders, imgdir, preview = sys.argv[1:4]
    scales = [int(a) for a in sys.argv[4:]] or [1, 2]
    for S in scales:
        compose(renders, imgdir, preview, S)


main()

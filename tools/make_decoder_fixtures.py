#!/usr/bin/env python3
"""Makes the decoder test fixtures and their reference outputs.

GIF files come from the small writer below (so that interlacing, local tables,
extensions and code sizes are under control); the reference is python3-pil's
own decoder: the colour indices of every frame, top-down, concatenated
(NAME.idx).  JPEG files are made with cjpeg/jpegtran from a generated picture;
the reference is djpeg -nosmooth -dct float as PPM (NAME.ppm).

  tools/make_decoder_fixtures.py [OUT_DIR]          fixtures (default tests/objects/decoder_fixtures)
  tools/make_decoder_fixtures.py --bench OUT_DIR    the benchmark's large files
"""
import io
import math
import os
import subprocess
import sys

from PIL import GifImagePlugin, Image

GifImagePlugin.LOADING_STRATEGY = GifImagePlugin.LoadingStrategy.RGB_AFTER_DIFFERENT_PALETTE_ONLY


def lzw_encode(indices, code_size):
    clear, end = 1 << code_size, (1 << code_size) + 1
    out, acc, nbits = bytearray(), 0, 0
    width = code_size + 1

    def put(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    put(clear)
    w = ()
    for v in indices:
        wv = w + (v,)
        if wv in table:
            w = wv
            continue
        put(table[w])
        if next_code < 4096:
            table[wv] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            put(clear)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            width = code_size + 1
        w = (v,)
    if w:
        put(table[w])
    put(end)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out += bytes([len(chunk)]) + chunk
    return bytes(out) + b"\0"


def table_bits(count):
    return max(0, (count - 1).bit_length() - 1)


def palette(count, seed):
    return bytes((i * 37 + seed * 11) % 256 if c == 0 else (i * 59 + c * 83 + seed) % 256
                 for i in range(count) for c in range(3))


def gif(width, height, frames, global_count=16, bg=0, loop=None, comment=False, plain_text=False):
    """frames: dicts of left, top, w, h, pixels (row-major), interlace, local (count), delay, trans."""
    out = bytearray(b"GIF89a")
    out += width.to_bytes(2, "little") + height.to_bytes(2, "little")
    out += bytes([0x80 | 0x70 | table_bits(global_count), bg, 0]) + palette(global_count, 0)
    if loop is not None:
        out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01" + loop.to_bytes(2, "little") + b"\0"
    if comment:
        out += b"\x21\xfe" + sub_blocks(b"made for the decoder tests")
    for n, f in enumerate(frames):
        if "delay" in f or "trans" in f:
            packed = 1 if "trans" in f else 0
            out += b"\x21\xf9\x04" + bytes([packed]) + f.get("delay", 0).to_bytes(2, "little")
            out += bytes([f.get("trans", 0), 0])
        if plain_text and n == 0:
            out += b"\x21\x01\x0c" + bytes(12) + sub_blocks(b"text")
        flags = 0x40 if f.get("interlace") else 0
        count = global_count
        local = b""
        if f.get("local"):
            count = f["local"]
            flags |= 0x80 | table_bits(count)
            local = palette(count, 5 + n)
        out += b"\x2c" + b"".join(v.to_bytes(2, "little") for v in (f["left"], f["top"], f["w"], f["h"]))
        out += bytes([flags]) + local
        rows = list(range(f["h"]))
        if f.get("interlace"):
            rows = rows[0::8] + rows[4::8] + rows[2::4] + rows[1::2]
        data = [f["pixels"][r * f["w"] + c] for r in rows for c in range(f["w"])]
        code_size = max(2, table_bits(count) + 1)
        out += bytes([code_size]) + sub_blocks(lzw_encode(data, code_size))
    return bytes(out + b";")


def pattern(w, h, count, seed=0):
    return [((x * 3 + y * 5 + seed) ^ (x * y)) % count for y in range(h) for x in range(w)]


def full(w, h, count=16, seed=0, **kw):
    return dict(left=0, top=0, w=w, h=h, pixels=pattern(w, h, count, seed), **kw)


def gif_fixtures():
    files = {
        "one_image": gif(23, 17, [full(23, 17)]),
        "local_table": gif(20, 10, [dict(full(20, 10, 64), local=64)]),
        "comments_text": gif(12, 9, [full(12, 9, delay=7)], comment=True, plain_text=True),
        "loop0": gif(8, 8, [full(8, 8, delay=5), full(8, 8, seed=3, delay=9)], loop=0),
        "loop3": gif(8, 8, [full(8, 8), full(8, 8, seed=1)], loop=3),
        "partial": gif(24, 16, [full(24, 16, delay=10),
                                dict(left=5, top=3, w=9, h=7, pixels=pattern(9, 7, 16, 9)),
                                dict(left=0, top=10, w=24, h=6, pixels=pattern(24, 6, 16, 4), delay=20)]),
        "many_frames": gif(6, 5, [full(6, 5, seed=i, delay=i) for i in range(105)], loop=1),
        "wide_codes": gif(64, 64, [full(64, 64, 256)], global_count=256),
    }
    for rows in range(1, 11):
        files["interlace%d" % rows] = gif(7, rows, [full(7, rows, interlace=True)])
    return files


def gif_reference(data):
    im = Image.open(io.BytesIO(data))
    out = bytearray()
    for i in range(getattr(im, "n_frames", 1)):
        im.seek(i)
        im.load()
        if im.mode != "P":
            break  # frames PIL converts (a palette of their own) are checked by hand
        out += im.tobytes()
    return bytes(out)


def photo(w, h):
    im = Image.new("RGB", (w, h))
    px = im.load()
    for y in range(h):
        for x in range(w):
            r = 128 + 100 * math.sin(x / 7.0) * math.cos(y / 11.0)
            g = 128 + 90 * math.sin((x + y) / 9.0)
            b = (x * 255 // max(1, w - 1) + y * 3) % 256
            px[x, y] = (int(r), int(g), int(b))
    return im


def run(args, data):
    return subprocess.run(args, input=data, stdout=subprocess.PIPE, check=True).stdout


def ppm(im):
    buf = io.BytesIO()
    im.save(buf, "PPM")
    return buf.getvalue()


def flat(w, h, colour):
    return ppm(Image.new("RGB", (w, h), colour))


def jpeg_fixtures():
    src = ppm(photo(37, 29))
    files = {
        "q75_420": run(["cjpeg", "-quality", "75", "-sample", "2x2", "-baseline"], src),
        "q95_422": run(["cjpeg", "-quality", "95", "-sample", "2x1", "-baseline"], src),
        "q75_444": run(["cjpeg", "-quality", "75", "-sample", "1x1", "-baseline"], src),
        "grey": run(["cjpeg", "-quality", "90", "-grayscale", "-baseline"], src),
        "flat_red_420": run(["cjpeg", "-quality", "100", "-sample", "2x2", "-baseline"], flat(16, 16, (200, 40, 40))),
        "flat_blue_444": run(["cjpeg", "-quality", "100", "-sample", "1x1", "-baseline"], flat(8, 8, (30, 90, 220))),
    }
    for v in (64, 192):
        files["flat_grey%d" % v] = run(["cjpeg", "-quality", "100", "-grayscale", "-baseline"],
                                       ppm(Image.new("RGB", (8, 8), (v, v, v))))
    files["restart"] = run(["jpegtran", "-restart", "1B"], files["q75_420"])
    files["progressive"] = run(["jpegtran", "-progressive"], files["q75_444"])
    return files


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--bench":
        out = sys.argv[2]
        os.makedirs(out, exist_ok=True)
        write(os.path.join(out, "bench.jpg"),
              run(["cjpeg", "-quality", "85", "-sample", "2x2", "-baseline"], ppm(photo(1920, 1080))))
        frames = [full(320, 240, seed=0, delay=5)]
        for i in range(1, 101):
            frames.append(dict(left=(i * 7) % 200, top=(i * 5) % 120, w=120, h=120,
                               pixels=pattern(120, 120, 16, i), delay=5))
        write(os.path.join(out, "bench.gif"), gif(320, 240, frames, loop=0))
        return
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "objects",
                                                              "decoder_fixtures")
    os.makedirs(out, exist_ok=True)
    for name, data in gif_fixtures().items():
        write(os.path.join(out, name + ".gif"), data)
        write(os.path.join(out, name + ".idx"), gif_reference(data))
    for name, data in jpeg_fixtures().items():
        write(os.path.join(out, name + ".jpg"), data)
        if name != "progressive":
            write(os.path.join(out, name + ".ppm"), run(["djpeg", "-nosmooth", "-dct", "float", "-ppm"], data))


if __name__ == "__main__":
    main()

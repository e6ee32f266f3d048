#!/usr/bin/env python3
"""The reference decoder (python3-pil) on the benchmark's files, in-process:
one warm-up, the median of 15.  Set JSIMD_FORCENONE=1 for the JPEG figure
without SIMD.
  bench/reference_decode.py DIR"""
import io
import statistics
import sys
import time

from PIL import Image


def median_ms(run):
    run()
    times = []
    for _ in range(15):
        t0 = time.perf_counter()
        run()
        times.append((time.perf_counter() - t0) * 1000)
    return statistics.median(times)


def main():
    d = sys.argv[1] if len(sys.argv) > 1 else "bench"
    jpg = open(d + "/bench.jpg", "rb").read()
    gif = open(d + "/bench.gif", "rb").read()

    def jpeg():
        Image.open(io.BytesIO(jpg)).load()

    def gif_file():
        im = Image.open(io.BytesIO(gif))
        for i in range(im.n_frames):
            im.seek(i)
            im.load()

    print("jpeg_1920x1080_ms %.2f" % median_ms(jpeg))
    print("gif_per_file_ms %.2f" % median_ms(gif_file))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the film strips of StereoFilter's skin into this folder (pure Python, no image library):

  knob.png    64 frames of 64 x 64 pixels, one under the other: a dial whose pointer turns
              from -135 to +135 degrees
  button.png  3 frames of 64 x 24 pixels: the Mode switch on low-pass, band-pass and high-pass
  meter.png   32 frames of 16 x 86 pixels: a bar that fills from the bottom

Run it again after changing a size or a colour: python3 make-strips.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixel):
    """pixel(x, y) gives (r, g, b, a), 0 to 255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
                  + chunk(b"IEND", b""))


def coverage(distance):
    """Anti-aliasing: 1 inside (distance <= -0.5), 0 outside (>= 0.5)."""
    return max(0.0, min(1.0, 0.5 - distance))


def knob(frames=64, size=64):
    centre = (size - 1) / 2.0
    radius = size / 2.0 - 4

    def pixel(x, y):
        frame, fy = divmod(y, size)
        angle = math.radians(-135 + 270 * frame / (frames - 1))
        dx, dy = x - centre, fy - centre
        r = math.hypot(dx, dy)
        body = coverage(r - radius)
        ring = coverage(abs(r - radius) - 1.0)
        # The pointer: a segment from 35 % to 90 % of the radius at the frame's angle.
        px, py = math.sin(angle), -math.cos(angle)
        along = dx * px + dy * py
        across = abs(dx * py - dy * px)
        pointer = coverage(across - 1.5) if radius * 0.35 <= along <= radius * 0.9 else 0.0
        r_, g_, b_ = 0x3A, 0x44, 0x4E
        r_, g_, b_ = (int(c * (1 - ring) + 0x8A * ring) for c in (r_, g_, b_))
        r_, g_, b_ = (int(c * (1 - pointer) + v * pointer) for c, v in zip((r_, g_, b_), (0xF2, 0xA3, 0x3A)))
        return (r_, g_, b_, int(255 * max(body, ring)))

    write_png(os.path.join(HERE, "knob.png"), size, size * frames, pixel)


def button(frames=3, width=64, height=24):
    def pixel(x, y):
        frame, fy = divmod(y, height)
        edge = min(x, fy, width - 1 - x, height - 1 - fy)
        if edge < 1:
            return (0x8A, 0x94, 0x9E, 255)
        # The lit third shows the mode.
        lit = frame * width // frames <= x < (frame + 1) * width // frames and 3 <= fy < height - 3
        return (0xF2, 0xA3, 0x3A, 255) if lit else (0x3A, 0x44, 0x4E, 255)

    write_png(os.path.join(HERE, "button.png"), width, height * frames, pixel)


def meter(frames=32, width=16, height=86):
    def pixel(x, y):
        frame, fy = divmod(y, height)
        lit = int((height - 2) * frame / (frames - 1))
        if x == 0 or x == width - 1 or fy == 0 or fy == height - 1:
            return (0x8A, 0x94, 0x9E, 255)
        if height - 1 - fy <= lit:
            return (0x5C, 0xC8, 0x6E, 255) if fy > height / 3 else (0xE8, 0x5A, 0x4F, 255)
        return (0x2A, 0x31, 0x38, 255)

    write_png(os.path.join(HERE, "meter.png"), width, height * frames, pixel)


if __name__ == "__main__":
    knob()
    button()
    meter()

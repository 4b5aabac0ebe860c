#!/usr/bin/env python3
"""Writes the message box sounds into resources/sounds/.

100.wav: the error sound, a short falling two-note buzz (mono, 44.1 kHz, 16 bit).
200.wav: the notice sound, a soft rising two-note chime (stereo, 44.1 kHz, 16 bit).
Only the standard library is used, and the output is the same on every run.
"""
import math
import os
import struct
import wave

RATE = 44100
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "sounds")


def envelope(t, length, attack=0.01, decay=6.0):
    """Quick rise, then an exponential fall that reaches silence at the end."""
    rise = min(1.0, t / attack)
    fade = math.exp(-decay * t / length)
    tail = min(1.0, (length - t) / 0.02)  # no click at the very end
    return rise * fade * max(0.0, tail)


def note(freq, start, length, t, harmonics=((1, 1.0),), decay=6.0):
    if t < start or t >= start + length:
        return 0.0
    local = t - start
    value = sum(a * math.sin(2 * math.pi * freq * k * local) for k, a in harmonics)
    return value * envelope(local, length, decay=decay)


def write(name, channels, frames):
    path = os.path.join(OUT, name)
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(RATE)
        data = bytearray()
        for frame in frames:
            for sample in frame:
                data += struct.pack("<h", int(max(-1.0, min(1.0, sample)) * 32767))
        w.writeframes(bytes(data))
    print("wrote", os.path.normpath(path))


def error_sound():
    length = 27071 / RATE  # about 0.61 s
    buzz = ((1, 1.0), (2, 0.35), (3, 0.2))
    for i in range(27071):
        t = i / RATE
        s = note(330.0, 0.0, 0.22, t, buzz, 4.0) + note(220.0, 0.2, length - 0.2, t, buzz, 5.0)
        yield (0.45 * s,)


def notice_sound():
    frames = 40330  # about 0.91 s
    bell = ((1, 1.0), (2, 0.25), (3, 0.08))
    for i in range(frames):
        t = i / RATE
        first = note(784.0, 0.0, 0.5, t, bell)
        second = note(1046.5, 0.16, frames / RATE - 0.16, t, bell)
        # The two notes sit slightly apart in the stereo image.
        yield (0.35 * (0.7 * first + 0.45 * second), 0.35 * (0.45 * first + 0.7 * second))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write("100.wav", 1, error_sound())
    write("200.wav", 2, notice_sound())

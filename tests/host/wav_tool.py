#!/usr/bin/env python3
"""Writes the test signal for the LV2 host run and compares a recording with it.

  wav_tool.py write FILE            deterministic noise, 16-bit stereo, 48 kHz, 3 s
  wav_tool.py compare INPUT OUTPUT  finds the recording's delay and checks that
                                    the recorded stretch equals the input
"""
import struct
import sys
import wave

RATE = 48000
SECONDS = 3


def noise(seed):
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield (state >> 8) % 16001 - 8000


def write(path):
    left, right = noise(1), noise(2)
    frames = bytearray()
    for _ in range(RATE * SECONDS):
        frames += struct.pack("<hh", next(left), next(right))
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def read(path):
    with wave.open(path) as w:
        if w.getnchannels() != 2 or w.getsampwidth() != 2:
            sys.exit(f"{path}: expected 16-bit stereo")
        count = w.getnframes()
        samples = struct.unpack(f"<{count * 2}h", w.readframes(count))
    return samples[0::2], samples[1::2]


def compare(input_path, output_path):
    in_left, in_right = read(input_path)
    out_left, out_right = read(output_path)
    recorded = [i for i, v in enumerate(out_left) if v != 0]
    if len(recorded) < RATE:
        sys.exit(f"FAIL: only {len(recorded)} non-silent samples recorded")

    # The player starts before its ports are connected, so the recording
    # begins somewhere inside the input: locate a window from its middle.
    window_start = recorded[len(recorded) // 2]
    window = out_left[window_start:window_start + 256]
    matches = [k for k in range(len(in_left) - 256) if in_left[k:k + 256] == window]
    if len(matches) != 1:
        sys.exit(f"FAIL: the recording matches the input at {len(matches)} places")
    delay = window_start - matches[0]

    # The player connects and disconnects its two ports one after the other,
    # so the first and last few blocks may hold one channel only: compare what
    # lies between them.
    margin = 4 * 512
    first, last = recorded[0] + margin, recorded[-1] - margin
    checked = 0
    for i in range(first, last + 1):
        k = i - delay
        if not 0 <= k < len(in_left):
            continue
        if out_left[i] != in_left[k] or out_right[i] != in_right[k]:
            sys.exit(f"FAIL: sample {i} differs from input sample {k}")
        checked += 1
    print(f"recording equals the input over {checked} frames (delay {delay} frames)")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "write":
        write(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "compare":
        compare(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)

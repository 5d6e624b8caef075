#!/usr/bin/env python3
"""Writes the test signals for the LV2 host runs and checks their recordings.

  wav_tool.py write-noise FILE              deterministic noise, 3 s
  wav_tool.py write-program FILE            drum-like thumps over sustained tones, 5 s
  wav_tool.py compare INPUT OUTPUT          finds the recording's delay and checks
                                            that the recorded stretch equals the input
  wav_tool.py check-compressed INPUT OUTPUT checks that the recording differs from
                                            the input and has a lower crest factor

All files are 16-bit stereo at 48 kHz.
"""
import math
import struct
import sys
import wave

RATE = 48000


def noise(seed):
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield (state >> 8) % 16001 - 8000


def write(path, left, right):
    frames = bytearray()
    for l, r in zip(left, right):
        frames += struct.pack("<hh", l, r)
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def write_noise(path):
    left, right = noise(1), noise(2)
    count = RATE * 3
    write(path, [next(left) for _ in range(count)], [next(right) for _ in range(count)])


def program_sample(i, hits):
    t = i / RATE
    # Sustained tones that change level every second: -30, -20 and -12 dBFS.
    tone_level = (0.03, 0.1, 0.25)[int(t) % 3]
    tone = tone_level * math.sin(2 * math.pi * 220 * t) + 0.5 * tone_level * math.sin(2 * math.pi * 660 * t)
    # A drum-like thump every 250 ms: a decaying 110 Hz burst with a little noise.
    since_hit = t % 0.25
    envelope = math.exp(-since_hit / 0.03)
    hit = envelope * (0.6 * math.sin(2 * math.pi * 110 * since_hit) + 0.05 * next(hits) / 8000)
    return max(-32767, min(32767, int(32767 * (tone + hit))))


def write_program(path):
    hits = noise(3)
    samples = [program_sample(i, hits) for i in range(RATE * 5)]
    write(path, samples, samples)


def read(path):
    with wave.open(path) as w:
        if w.getnchannels() != 2 or w.getsampwidth() != 2:
            sys.exit(f"{path}: expected 16-bit stereo")
        count = w.getnframes()
        samples = struct.unpack(f"<{count * 2}h", w.readframes(count))
    return samples[0::2], samples[1::2]


def recorded_range(samples):
    recorded = [i for i, v in enumerate(samples) if v != 0]
    if len(recorded) < RATE:
        sys.exit(f"FAIL: only {len(recorded)} non-silent samples recorded")
    return recorded


def crest_factor_db(samples):
    peak = max(abs(v) for v in samples)
    rms = math.sqrt(sum(v * v for v in samples) / len(samples))
    return 20 * math.log10(peak / rms)


def check_compressed(input_path, output_path):
    in_left, _ = read(input_path)
    out_left, _ = read(output_path)
    recorded = recorded_range(out_left)
    # Past the start-up fade and the first make-up ramps.
    steady = out_left[recorded[0] + RATE:recorded[-1] - 4 * 512]
    if len(steady) < 2 * RATE:
        sys.exit("FAIL: recording too short")
    source = in_left[RATE:]
    crest_in, crest_out = crest_factor_db(source), crest_factor_db(steady)
    print(f"crest factor: input {crest_in:.2f} dB, output {crest_out:.2f} dB")
    if crest_out > crest_in - 1.0:
        sys.exit("FAIL: the output is not compressed")
    window = steady[:256]
    if any(in_left[k:k + 256] == window for k in range(len(in_left) - 256)):
        sys.exit("FAIL: the output equals the input")


def find_window(samples, window):
    return [k for k in range(len(samples) - len(window)) if samples[k:k + len(window)] == window]


def compare(input_path, output_path):
    """Passes when the recording is the input, delayed.

    A loaded machine can make the player or the recorder drop a period now
    and then, which shifts the delay; so the recording is checked window by
    window, each window an exact copy of the input at the current delay or,
    after a dropout, at a new one.
    """
    in_left, in_right = read(input_path)
    out_left, out_right = read(output_path)
    recorded = recorded_range(out_left)

    # The player connects and disconnects its two ports one after the other,
    # so the first and last few periods may hold one channel only.
    margin = 4 * 512
    size = 256
    delay = None
    matched = unmatched = 0
    for start in range(recorded[0] + margin, recorded[-1] - margin - size, size):
        window = out_left[start:start + size]
        k = None if delay is None else start - delay
        if k is None or not 0 <= k <= len(in_left) - size or in_left[k:k + size] != window:
            found = find_window(in_left, window)
            if len(found) != 1:
                unmatched += 1
                continue
            delay = start - found[0]
            k = found[0]
        if out_right[start:start + size] != in_right[k:k + size]:
            sys.exit(f"FAIL: the right channel differs from the input at frame {start}")
        matched += 1

    if matched < 100 or unmatched > matched // 10:
        sys.exit(f"FAIL: {matched} windows equal the input, {unmatched} do not")
    print(f"recording equals the input in {matched} of {matched + unmatched} windows (delay {delay} frames)")


if __name__ == "__main__":
    commands = {"write-noise": write_noise, "write-program": write_program,
                "compare": compare, "check-compressed": check_compressed}
    if len(sys.argv) < 3 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](*sys.argv[2:])

#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (run from this folder).

state/ and preset/ hold state data in the framework's binary value-tree
format: the default state, a changed one, other trees and broken ones.
model/ holds model texts: valid ones for one and two inputs and texts that
break the format in the ways the loader must reject.
"""
import json
import os
import random
import struct


def compressed_int(n):
    if n == 0:
        return b"\x00"
    sign = 0x80 if n < 0 else 0
    body = abs(n).to_bytes(4, "little").rstrip(b"\x00")
    return bytes([len(body) | sign]) + body


def string(s):
    return s.encode() + b"\x00"


def var(value):
    if isinstance(value, bool):
        return compressed_int(1) + (b"\x02" if value else b"\x03")
    if isinstance(value, int):
        return compressed_int(5) + b"\x01" + struct.pack("<i", value)
    if isinstance(value, float):
        return compressed_int(9) + b"\x04" + struct.pack("<d", value)
    if isinstance(value, str):
        body = string(value)
        return compressed_int(len(body) + 1) + b"\x05" + body
    if isinstance(value, bytes):
        return compressed_int(len(value) + 1) + b"\x08" + value
    if isinstance(value, list):
        body = compressed_int(len(value)) + b"".join(var(v) for v in value)
        return compressed_int(len(body) + 1) + b"\x07" + body
    raise TypeError(value)


def tree(kind, properties, children=()):
    out = string(kind) + compressed_int(len(properties))
    for name, value in properties:
        out += string(name) + var(value)
    out += compressed_int(len(children))
    return out + b"".join(children)


DEFAULTS = [("AGButton", 1.0), ("DecayKnob", 3.0), ("RatioKnob", 3.0), ("driveKnob", 0.009999999776482582),
            ("drymixKnob", 100.0), ("hpKnob", 20.0), ("intrimKnob", 0.0), ("lpKnob", 20000.0), ("outPKnob", 0.0),
            ("outtrimKnob", 0.0), ("powerButton", 1.0), ("ultraButton", 0.0)]


def state(values, name="Default", modified=False):
    params = [tree("PARAM", [("id", pid), ("value", value)]) for pid, value in values]
    return tree("Vellum", [("Current_Selected_Preset", name), ("Preset_Has_Been_Modified", modified)], params)


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def state_seeds():
    changed = dict(DEFAULTS, RatioKnob=5.0, DecayKnob=0.0, ultraButton=1.0, driveKnob=1.0, drymixKnob=35.5,
                   lpKnob=8000.0, hpKnob=110.0, outPKnob=-10.0, AGButton=0.0)
    seeds = {
        "default": state(DEFAULTS),
        "changed": state(changed.items(), "My Preset", True),
        "power-off": state(dict(DEFAULTS, powerButton=0.0).items()),
        "other-type": tree("Other", [("anything", 1)], [tree("PARAM", [("id", "driveKnob"), ("value", "0.5")])]),
        "every-value-type": tree("Vellum", [("int", 7), ("double", 2.5), ("yes", True), ("no", False),
                                            ("text", "words"), ("blob", b"\x01\x02\x03"),
                                            ("list", [1, "two", [3.0, b"\x04"]])]),
        "empty": b"",
        "truncated": state(DEFAULTS)[:100],
    }
    for folder in ("state", "preset"):
        for name, data in seeds.items():
            write(folder, name, data)


def model_text(input_size, rng):
    def numbers(n):
        return [rng.choice([0, 0.1, -0.2, 0.05, -0.5, 1e-05]) for _ in range(n)]

    return {
        "model_data": {"model": "SimpleRNN", "input_size": input_size, "skip": 1, "output_size": 1,
                       "unit_type": "LSTM", "num_layers": 1, "hidden_size": 40, "bias_fl": True},
        "state_dict": {
            "rec.weight_ih_l0": [numbers(input_size) for _ in range(160)],
            "rec.weight_hh_l0": [numbers(40) for _ in range(160)],
            "rec.bias_ih_l0": numbers(160),
            "rec.bias_hh_l0": numbers(160),
            "lin.weight": [numbers(40)],
            "lin.bias": numbers(1),
        },
    }


def model_seeds():
    rng = random.Random(8)
    one = model_text(1, rng)
    short = json.loads(json.dumps(one))
    short["state_dict"]["rec.bias_hh_l0"] = short["state_dict"]["rec.bias_hh_l0"][:10]
    ragged = json.loads(json.dumps(one))
    ragged["state_dict"]["rec.weight_hh_l0"][5] = [0.1]
    seeds = {
        "input-size-1": json.dumps(one),
        "input-size-2": json.dumps(model_text(2, rng)),
        "input-size-7": '{"model_data": {"input_size": 7}}',
        "short-bias": json.dumps(short),
        "ragged-matrix": json.dumps(ragged),
        "no-state-dict": '{"model_data": {"input_size": 1}}',
        "array-document": '[{"model_data": 1}]',
        "wrong-types": '{"model_data": {"input_size": "one"}, "state_dict": []}',
        "truncated": json.dumps(one)[:2000],
    }
    for name, text in seeds.items():
        write("model", name, text.encode())


if __name__ == "__main__":
    state_seeds()
    model_seeds()

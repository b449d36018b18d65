"""The five match sounds, synthesised: miss splash, two hit explosions, win fanfare, lose motif.

Everything is built from noise bursts, filters, swept sines and short tones with envelopes, then
normalised to a set peak (at most -1 dBFS, so nothing clips). The sustained tunes get a lower peak
than the short bangs, so that all five sound about as loud.
"""

import math
import random
import struct
import wave

RATE = 44100


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def add(dst, src, at=0.0, gain=1.0):
    start = int(at * RATE)
    for i, v in enumerate(src):
        if start + i < len(dst):
            dst[start + i] += v * gain
    return dst


def noise(rng, seconds):
    return [rng.uniform(-1.0, 1.0) for _ in range(int(seconds * RATE))]


def brown(rng, seconds):
    out, y = [], 0.0
    for _ in range(int(seconds * RATE)):
        y = y * 0.995 + rng.uniform(-1.0, 1.0) * 0.1
        out.append(y)
    return out


def lowpass(signal, cutoff):
    """One-pole low-pass; `cutoff` is a frequency in Hz or a function of time in seconds."""
    out, y = [], 0.0
    for i, x in enumerate(signal):
        fc = cutoff(i / RATE) if callable(cutoff) else cutoff
        a = 1.0 - math.exp(-2 * math.pi * fc / RATE)
        y += a * (x - y)
        out.append(y)
    return out


def highpass(signal, cutoff):
    low = lowpass(signal, cutoff)
    return [x - l for x, l in zip(signal, low)]


def bandpass(signal, centre, q):
    """A resonant band-pass (biquad, constant peak gain); `centre` may be a function of time."""
    out = []
    x1 = x2 = y1 = y2 = 0.0
    for i, x in enumerate(signal):
        f = centre(i / RATE) if callable(centre) else centre
        w = 2 * math.pi * f / RATE
        alpha = math.sin(w) / (2 * q)
        a0 = 1 + alpha
        y = (alpha * x - alpha * x2 + 2 * math.cos(w) * y1 - (1 - alpha) * y2) / a0
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def envelope(signal, attack, decay, hold=0.0):
    """Linear attack, optional hold, then exponential decay with time constant `decay`."""
    out = []
    for i, x in enumerate(signal):
        t = i / RATE
        if t < attack:
            g = t / attack
        elif t < attack + hold:
            g = 1.0
        else:
            g = math.exp(-(t - attack - hold) / decay)
        out.append(x * g)
    return out


def sweep(seconds, f0, f1, curve=3.0):
    """A sine whose pitch glides from f0 to f1 (exponentially shaped by `curve`)."""
    out, phase = [], 0.0
    n = int(seconds * RATE)
    for i in range(n):
        t = i / n
        f = f1 + (f0 - f1) * math.exp(-curve * t)
        phase += 2 * math.pi * f / RATE
        out.append(math.sin(phase))
    return out


def tone(freq, seconds, harmonics, attack=0.012, release=0.05, vibrato=0.0, vibrato_rate=5.5, bright_decay=0.25):
    """A pitched note from a harmonic recipe [(n, amplitude)]; the upper harmonics fade first."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        depth = vibrato * min(1.0, t / 0.25)
        f = freq * (1 + depth * math.sin(2 * math.pi * vibrato_rate * t))
        phase += 2 * math.pi * f / RATE
        bright = math.exp(-t / bright_decay)
        v = 0.0
        for k, amp in harmonics:
            v += amp * (0.35 + 0.65 * bright if k > 2 else 1.0) * math.sin(k * phase)
        g = min(1.0, t / attack) * min(1.0, (seconds - t) / release)
        out.append(v * g)
    return out


def shape(signal, drive):
    """Soft saturation: thickens explosions without hard clipping."""
    norm = math.tanh(drive)
    return [math.tanh(drive * x) / norm for x in signal]


def fade_out(signal, seconds):
    n = int(seconds * RATE)
    total = len(signal)
    for i in range(max(0, total - n), total):
        signal[i] *= (total - i) / n
    return signal


def normalise(signal, peak_db=-1.0):
    peak = max(abs(v) for v in signal) or 1.0
    gain = 10 ** (peak_db / 20) / peak
    return [v * gain for v in signal]


def note(name):
    names = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}
    semis = names[name[0]] + (1 if '#' in name else 0) + 12 * (int(name[-1]) + 1)
    return 440.0 * 2 ** ((semis - 69) / 12)


BRASS = [(1, 1.0), (2, 0.55), (3, 0.4), (4, 0.26), (5, 0.18), (6, 0.1), (7, 0.06)]
HORN = [(1, 1.0), (2, 0.25), (3, 0.12), (5, 0.04)]


# ---------------------------------------------------------------- clips

def miss():
    rng = random.Random(71)
    out = silence(0.62)
    body = bandpass(noise(rng, 0.55), lambda t: 700 + 2600 * math.exp(-t / 0.08), 0.9)
    add(out, envelope(body, 0.004, 0.11), 0.0, 1.0)
    hiss = highpass(noise(rng, 0.5), 2500)
    add(out, envelope(hiss, 0.01, 0.09), 0.0, 0.25)
    plop = envelope(sweep(0.12, 520, 170, 4.0), 0.002, 0.035)
    add(out, plop, 0.0, 0.8)
    for k in range(5):
        f0 = rng.uniform(700, 1000)
        drop = envelope(sweep(0.05, f0, f0 * 1.9, 3.0), 0.001, 0.012)
        add(out, drop, 0.17 + k * 0.07 + rng.uniform(-0.02, 0.02), rng.uniform(0.08, 0.16))
    return normalise(fade_out(shape(normalise(out), 2.2), 0.05))


def hit_heavy():
    """A deep, rolling explosion."""
    rng = random.Random(72)
    out = silence(0.95)
    add(out, envelope(sweep(0.9, 170, 55, 3.5), 0.003, 0.24), 0.0, 0.9)
    rumble = highpass(lowpass(brown(rng, 0.9), lambda t: 1800 * math.exp(-t / 0.12) + 220), 60)
    add(out, envelope(rumble, 0.004, 0.28), 0.0, 2.2)
    crack = highpass(noise(rng, 0.06), 1800)
    add(out, envelope(crack, 0.0005, 0.014), 0.0, 0.6)
    return normalise(fade_out(highpass(shape(normalise(out), 1.8), 40), 0.12))


def hit_metal():
    """A sharp strike on steel: a crack, a ringing hull, debris."""
    rng = random.Random(73)
    out = silence(0.9)
    crack = highpass(noise(rng, 0.08), 2500)
    add(out, envelope(crack, 0.0003, 0.01), 0.0, 0.9)
    for f, a, d in ((262, 0.5, 0.32), (447, 0.35, 0.22), (731, 0.25, 0.15), (1183, 0.16, 0.09), (1712, 0.1, 0.06)):
        ringing = tone(f, 0.85, [(1, 1.0)], attack=0.001, release=0.2)
        add(out, envelope(ringing, 0.001, d), 0.004, a)
    burst = lowpass(noise(rng, 0.8), lambda t: 3000 * math.exp(-t / 0.06) + 300)
    add(out, envelope(burst, 0.002, 0.18), 0.0, 0.9)
    add(out, envelope(sweep(0.4, 130, 60, 3.0), 0.002, 0.12), 0.0, 0.6)
    for k in range(4):
        debris = bandpass(noise(rng, 0.05), rng.uniform(1500, 3200), 4.0)
        add(out, envelope(debris, 0.001, 0.012), 0.22 + k * 0.09 + rng.uniform(0, 0.04), 0.5)
    return normalise(fade_out(shape(normalise(out), 1.3), 0.1))


def win():
    out = silence(1.45)
    seq = (('G4', 0.0, 0.15), ('C5', 0.15, 0.15), ('E5', 0.3, 0.15), ('G5', 0.45, 1.0))
    for name, at, length in seq:
        add(out, tone(note(name), length, BRASS, release=0.04 if length < 0.5 else 0.6, vibrato=0.004 if length > 0.5 else 0),
            at, 0.5)
    for name in ('C5', 'E5'):
        add(out, tone(note(name), 1.0, HORN, attack=0.03, release=0.6), 0.45, 0.28)
    add(out, tone(note('C3'), 1.0, HORN, attack=0.02, release=0.6), 0.45, 0.3)
    return normalise(fade_out(out, 0.08), -5.0)


def lose():
    out = silence(1.55)
    seq = (('G4', 0.0, 0.32), ('F#4', 0.32, 0.32), ('F4', 0.64, 0.32), ('E4', 0.96, 0.59))
    for name, at, length in seq:
        last = length > 0.4
        add(out, tone(note(name), length, HORN, attack=0.03, release=0.4 if last else 0.06,
                      vibrato=0.012 if last else 0.0, bright_decay=0.15), at, 0.6)
        add(out, tone(note(name) / 2, length, HORN, attack=0.04, release=0.4 if last else 0.06), at, 0.25)
    return normalise(fade_out(out, 0.1), -9.0)


def save(path, signal):
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b''.join(struct.pack('<h', int(round(max(-1.0, min(1.0, v)) * 32767))) for v in signal))

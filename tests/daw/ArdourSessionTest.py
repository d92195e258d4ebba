#!/usr/bin/env python3
"""End-to-end test in a real DAW: Ardour 7, headless, with the built Thrumwell.vst3.

Creates an Ardour session with the dummy backend, puts Thrumwell on a MIDI track, writes a
region of notes and exports the mix; checks that the export sounds at the notes and matches
thrumwell-render of the same notes in timing and level, that Ardour sees the plug-in's seven
named output buses, that a changed parameter survives saving and reopening the session, and
that each own output, exported alone, carries what thrumwell-render's stem of it carries.
Everything runs in a temporary folder (Ardour's and the plug-in's configuration included) and
every step is bounded in time.
"""

import argparse
import array
import math
import os
import shutil
import signal
import struct
import subprocess
import sys
import wave

SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"
ARDOUR_LUA = "ardour7-lua"
RATE = 48000
LENGTH = 3 * RATE
# (sample, note, velocity): kick, snare, closed hat, clap, kick; on the beat grid at 120 BPM.
NOTES = [(12000, 36, 110), (36000, 38, 100), (60000, 42, 90), (84000, 39, 100), (108000, 36, 80)]
BUSES = ["Main", "Kick", "Snare", "Clap", "Closed Hat", "Open Hat", "Reverb"]
OWN_OUTPUTS = ["Kick Own Output", "Snare Own Output", "Clap Own Output", "Closed Hat Own Output",
               "Open Hat Own Output", "Reverb Own Output"]
# Kick Tune 50 -> 80 Hz, a value on the parameter's 0.1 Hz grid; normalised through its skew 0.6.
PARAMETER = "Kick Tune"
PARAMETER_VALUE = ((80.0 - 30.0) / 90.0) ** 0.6
# Living off in both renders, so that hits differ only by their noise (each engine has its own
# seed): Ardour's label, thrumwell-render's ID, the normalised value.
SETTINGS = [("Snare Living", "snareLiving", 0.0), ("Clap Living", "clapLiving", 0.0),
            ("Closed Hat Living", "hatLiving", 0.0), ("Open Hat Living", "openHatLiving", 0.0)]
ONSET_THRESHOLD = 0.003
SILENCE = 0.001


class TestFailure (Exception):
    pass


def log (text):
    print ("ArdourSessionTest: " + text, flush=True)


def run (command, env, seconds, what):
    """Runs a command in its own process group; kills the whole group when it overruns."""
    log ("running " + what)
    process = subprocess.Popen (command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, start_new_session=True)
    try:
        output, _ = process.communicate (timeout=seconds)
    except subprocess.TimeoutExpired:
        os.killpg (process.pid, signal.SIGKILL)
        output, _ = process.communicate ()
        raise TestFailure ("%s did not finish within %d s; its output ended with:\n%s"
                           % (what, seconds, tail (output)))
    if process.returncode != 0:
        raise TestFailure ("%s failed (exit code %d); its output ended with:\n%s"
                           % (what, process.returncode, tail (output)))
    return output


def tail (text, lines=25):
    return "\n".join ((text or "").splitlines ()[-lines:])


def keyed_lines (output, key):
    return [line[len (key) + 1:] for line in output.splitlines () if line.startswith (key + " ")]


def write_midi (path, notes):
    """A type-0 Standard MIDI File at 120 BPM, 480 ticks per quarter note, channel 10."""
    events = []
    for sample, note, velocity in notes:
        tick = sample * 480 * 2 // RATE
        events.append ((tick, 1, bytes ([0x99, note, velocity])))
        events.append ((tick + 60, 0, bytes ([0x89, note, 0])))
    events.sort ()

    def variable_length (value):
        out = [value & 0x7F]
        value >>= 7
        while value:
            out.insert (0, (value & 0x7F) | 0x80)
            value >>= 7
        return bytes (out)

    track = variable_length (0) + bytes ([0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20])
    last = 0
    for tick, _, data in events:
        track += variable_length (tick - last) + data
        last = tick
    track += variable_length (0) + bytes ([0xFF, 0x2F, 0x00])

    with open (path, "wb") as f:
        f.write (b"MThd" + struct.pack (">IHHH", 6, 0, 1, 480))
        f.write (b"MTrk" + struct.pack (">I", len (track)) + track)


def read_wav (path):
    """Returns (rate, [left, right]) as floats from a 16-bit PCM WAV file."""
    if not os.path.isfile (path):
        raise TestFailure ("missing file " + path)
    with wave.open (path, "rb") as w:
        if w.getsampwidth () != 2 or w.getnchannels () != 2:
            raise TestFailure ("%s is not 16-bit stereo" % path)
        samples = array.array ("h", w.readframes (w.getnframes ()))
        rate = w.getframerate ()
    if sys.byteorder != "little":
        samples.byteswap ()
    return rate, [[x / 32768.0 for x in samples[0::2]], [x / 32768.0 for x in samples[1::2]]]


def peak (channels, start, end):
    return max ((abs (x) for channel in channels for x in channel[max (0, start):end]), default=0.0)


def rms_db (channels, start, end):
    values = [x for channel in channels for x in channel[start:end]]
    power = sum (x * x for x in values) / max (1, len (values))
    return 10.0 * math.log10 (max (power, 1e-20))


def onset (channels, start, end):
    for i in range (max (0, start), end):
        if abs (channels[0][i]) > ONSET_THRESHOLD or abs (channels[1][i]) > ONSET_THRESHOLD:
            return i
    return None


def crossings (channel, start, end, hysteresis=0.01):
    """Zero crossings from clearly positive to clearly negative: a pitch measure."""
    count, state = 0, 0
    for x in channel[start:end]:
        if x > hysteresis:
            state = 1
        elif x < -hysteresis and state == 1:
            count += 1
            state = -1
    return count


def note_windows ():
    starts = [sample for sample, _, _ in NOTES]
    return [(s, (starts[i + 1] if i + 1 < len (starts) else min (s + RATE // 2, LENGTH))) for i, s in enumerate (starts)]


def check_against_reference (exported, reference):
    first = NOTES[0][0]
    if peak (exported, 0, first) > SILENCE:
        raise TestFailure ("the export is not silent before the first note (peak %.4f)" % peak (exported, 0, first))

    for (start, end), (_, note, _) in zip (note_windows (), NOTES):
        at = onset (exported, start - 100, start + 480)
        expected = onset (reference, start - 100, start + 480)
        if at is None:
            raise TestFailure ("the export is silent at note %d (sample %d)" % (note, start))
        if expected is None:
            raise TestFailure ("thrumwell-render is silent at note %d (sample %d)" % (note, start))
        # Noise (even the kick's click) makes the threshold crossing wander by a few samples.
        if abs (at - start) > 48 or abs (at - expected) > 4:
            raise TestFailure ("note %d starts at sample %d in Ardour, %d in thrumwell-render, placed at %d"
                               % (note, at, expected, start))
        level, reference_level = rms_db (exported, start, end), rms_db (reference, start, end)
        log ("note %3d at %6d: onset %d (render %d), level %.2f dB (render %.2f dB)"
             % (note, start, at, expected, level, reference_level))
        # The kick draws only its click from the noise source; snare, clap and hats are mostly
        # noise, whose level over one hit spreads by about 2 dB from seed to seed.
        tolerance = 0.5 if note in (35, 36) else 3.0
        if abs (level - reference_level) > tolerance:
            raise TestFailure ("note %d is %.2f dB in Ardour but %.2f dB in thrumwell-render"
                               % (note, level, reference_level))

    # After its noise click the first kick (nothing rings before it) is the very same waveform
    # in both, to within the export's dither: a shift of one sample would show.
    start = NOTES[0][0]
    difference = max (abs (exported[c][i] - reference[c][i]) for c in (0, 1)
                      for i in range (start + RATE // 100, start + RATE // 10))
    log ("first kick after its click: largest difference %.5f" % difference)
    if difference > 0.002:
        raise TestFailure ("the first kick differs from thrumwell-render's by up to %.4f" % difference)

    level, reference_level = rms_db (exported, 0, LENGTH), rms_db (reference, 0, LENGTH)
    log ("whole export %.2f dB (render %.2f dB)" % (level, reference_level))
    if abs (level - reference_level) > 1.0:
        raise TestFailure ("the export is %.2f dB, thrumwell-render %.2f dB" % (level, reference_level))


def check_own_outputs (args, env, folders, work, midi, settings, scripts):
    """Each of the plug-in's own outputs, exported alone from Ardour, against thrumwell-render's stems."""
    output = run ([ARDOUR_LUA, os.path.join (scripts, "OwnOutputs.lua")], env, args.timeout,
                  "ardour7-lua (own outputs)")
    if "DONE" not in output.splitlines ():
        raise TestFailure ("exporting the own outputs did not finish:\n" + tail (output))

    stems = os.path.join (work, "stems")
    # The reopened session carries the changed Kick Tune.
    run ([args.render, "midi", midi, "--stems", stems, "--all-stems", "--sample-rate", str (RATE), "--bits", "16", "--tail", "1",
          "--set", "kickTune=80"] + settings, env, args.timeout, "thrumwell-render (stems)")

    for bus, name in enumerate (BUSES):
        _, exported = read_wav (os.path.join (folders["export"], "bus-%d.wav" % bus))
        _, reference = read_wav (os.path.join (stems, name + ".wav"))
        heard = []
        for sample, note, _ in NOTES:
            here, there = peak (exported, sample, sample + 2000), peak (reference, sample, sample + 2000)
            if (here > 0.01 and there < 0.002) or (there > 0.01 and here < 0.002):
                raise TestFailure ("at note %d the %s output peaks at %.4f in Ardour but %.4f in thrumwell-render"
                                   % (note, name, here, there))
            if here > 0.01:
                heard.append (str (note))
        log ("%s output: loud at notes %s" % (name, ", ".join (heard) if heard else "none"))
        if name == "Reverb":
            # The return is quiet at the default sends: compare its level over the whole export.
            level, reference_level = rms_db (exported, 0, LENGTH), rms_db (reference, 0, LENGTH)
            log ("Reverb output level %.2f dB (render %.2f dB)" % (level, reference_level))
            if reference_level < -80.0 or abs (level - reference_level) > 3.0:
                raise TestFailure ("the Reverb output is %.2f dB in Ardour, %.2f dB in thrumwell-render"
                                   % (level, reference_level))
        if bus == 0 and heard:
            raise TestFailure ("with every own output on, the Main output still carries notes " + ", ".join (heard))

    _, kick = read_wav (os.path.join (folders["export"], "bus-1.wav"))
    _, kick_stem = read_wav (os.path.join (stems, "Kick.wav"))
    start = NOTES[0][0]
    difference = max (abs (kick[c][i] - kick_stem[c][i]) for c in (0, 1) for i in range (start + RATE // 100, start + RATE // 10))
    if difference > 0.002:
        raise TestFailure ("the Kick output differs from thrumwell-render's Kick stem by up to %.4f" % difference)


def main ():
    parser = argparse.ArgumentParser ()
    parser.add_argument ("--bundle", required=True, help="the built Thrumwell.vst3")
    parser.add_argument ("--render", required=True, help="the built thrumwell-render")
    parser.add_argument ("--work", required=True, help="a scratch folder (emptied first)")
    parser.add_argument ("--timeout", type=int, default=60, help="seconds per Ardour step")
    args = parser.parse_args ()

    if shutil.which (ARDOUR_LUA) is None or not os.access (SCANNER, os.X_OK):
        raise TestFailure ("Ardour 7 is not installed (%s or %s missing); scripts/setup.sh installs it"
                           % (ARDOUR_LUA, SCANNER))
    bundle = os.path.abspath (args.bundle)
    if not os.path.isdir (bundle):
        raise TestFailure ("no plug-in bundle at " + bundle + " (build the Thrumwell_VST3 target)")

    work = os.path.abspath (args.work)
    shutil.rmtree (work, ignore_errors=True)
    folders = {name: os.path.join (work, name) for name in ("home", "config", "cache", "vst3", "export")}
    for folder in folders.values ():
        os.makedirs (folder)
    os.symlink (bundle, os.path.join (folders["vst3"], "Thrumwell.vst3"))
    linked_bundle = os.path.join (folders["vst3"], "Thrumwell.vst3")

    env = dict (os.environ)
    env.update ({
        "HOME": folders["home"],
        "XDG_CONFIG_HOME": folders["config"],
        "XDG_CACHE_HOME": folders["cache"],
        "XDG_DATA_HOME": os.path.join (folders["home"], ".local", "share"),
        "VST3_PATH": folders["vst3"],
        "THRUMWELL_SESSION_DIR": os.path.join (work, "session"),
        "THRUMWELL_SESSION_NAME": "thrumwell-test",
        "THRUMWELL_EXPORT_DIR": folders["export"],
        "THRUMWELL_RATE": str (RATE),
        "THRUMWELL_LENGTH": str (LENGTH),
        "THRUMWELL_NOTES": ",".join ("%d:%d:%d" % note for note in NOTES),
        "THRUMWELL_PARAMETER": PARAMETER,
        "THRUMWELL_PARAMETER_VALUE": "%.9f" % PARAMETER_VALUE,
        "THRUMWELL_OWN_OUTPUTS": ";".join (OWN_OUTPUTS),
        "THRUMWELL_SETTINGS": ";".join ("%s=%g" % (label, value) for label, _, value in SETTINGS),
    })
    env.pop ("DISPLAY", None)

    scanner_env = dict (env, LD_LIBRARY_PATH="/usr/lib/ardour7")
    run ([SCANNER, "-q", linked_bundle], scanner_env, args.timeout, "the VST3 scanner")
    cache = os.path.join (folders["cache"], "ardour7", "vst")
    if not os.path.isdir (cache) or not any (name.endswith (".v3i") for name in os.listdir (cache)):
        raise TestFailure ("the VST3 scanner wrote no cache entry for " + linked_bundle)

    scripts = os.path.dirname (os.path.abspath (__file__))
    created = run ([ARDOUR_LUA, os.path.join (scripts, "CreateSession.lua")], env, args.timeout,
                   "ardour7-lua (create, export, save)")
    if "DONE" not in created.splitlines ():
        raise TestFailure ("creating the session did not finish:\n" + tail (created))

    # The plug-in's buses, as Ardour sees them.
    if keyed_lines (created, "PLUGIN") != ["Thrumwell"]:
        raise TestFailure ("the track's instrument is not Thrumwell: %s" % keyed_lines (created, "PLUGIN"))
    if keyed_lines (created, "OUTPUTS") != ["14"]:
        raise TestFailure ("Ardour sees %s audio outputs, not 14" % keyed_lines (created, "OUTPUTS"))
    buses = [line.split (" ", 1)[1] for line in keyed_lines (created, "BUS")]
    if buses != BUSES:
        raise TestFailure ("Ardour sees the output buses %s, not %s" % (buses, BUSES))
    log ("output buses: " + ", ".join (buses))

    reopened = run ([ARDOUR_LUA, os.path.join (scripts, "ReopenSession.lua")], env, args.timeout,
                    "ardour7-lua (reopen, export)")
    if "DONE" not in reopened.splitlines ():
        raise TestFailure ("reopening the session did not finish:\n" + tail (reopened))

    # The same notes through thrumwell-render.
    midi = os.path.join (work, "notes.mid")
    write_midi (midi, NOTES)
    reference_path = os.path.join (work, "reference.wav")
    settings = [argument for _, identifier, value in SETTINGS
                for argument in ("--set", "%s=%g" % (identifier, value * 100.0))] # percent parameters
    run ([args.render, "midi", midi, "-o", reference_path, "--sample-rate", str (RATE), "--bits", "16", "--tail", "1"]
         + settings, env, args.timeout, "thrumwell-render")

    rate, mix = read_wav (os.path.join (folders["export"], "mix.wav"))
    _, reference = read_wav (reference_path)
    if rate != RATE or len (mix[0]) != LENGTH:
        raise TestFailure ("the export has %d samples at %d Hz, not %d at %d" % (len (mix[0]), rate, LENGTH, RATE))
    check_against_reference (mix, reference)

    # The changed parameter, before saving and after reopening.
    before = keyed_lines (created, "PARAMETER")
    after = keyed_lines (reopened, "PARAMETER")
    if len (before) != 1 or len (after) != 1:
        raise TestFailure ("no parameter report (%s, %s)" % (before, after))
    saved, restored = float (before[0].split ()[1]), float (after[0].split ()[1])
    log ("%s: set %.7f, saved %.7f, restored %.7f" % (PARAMETER, PARAMETER_VALUE, saved, restored))
    if abs (saved - PARAMETER_VALUE) > 1e-6 or abs (restored - saved) > 1e-6:
        raise TestFailure ("%s was set to %.7f, read %.7f before saving and %.7f after reopening"
                           % (PARAMETER, PARAMETER_VALUE, saved, restored))

    _, changed = read_wav (os.path.join (folders["export"], "changed.wav"))
    _, reopened_mix = read_wav (os.path.join (folders["export"], "reopened.wav"))
    kick = NOTES[0][0]
    window = (kick + RATE // 10, kick + RATE // 4)   # after the pitch sweep has settled
    pitch_mix = crossings (mix[0], *window)
    pitch_changed = crossings (changed[0], *window)
    pitch_reopened = crossings (reopened_mix[0], *window)
    log ("kick cycles in 150 ms: before %d, changed %d, reopened %d" % (pitch_mix, pitch_changed, pitch_reopened))
    if pitch_changed < 1.3 * pitch_mix:
        raise TestFailure ("raising %s did not raise the kick's pitch (%d -> %d cycles)"
                           % (PARAMETER, pitch_mix, pitch_changed))
    if abs (pitch_reopened - pitch_changed) > 1:
        raise TestFailure ("the reopened session's kick has %d cycles, the saved one %d"
                           % (pitch_reopened, pitch_changed))
    level_changed, level_reopened = rms_db (changed, *window), rms_db (reopened_mix, *window)
    if abs (level_changed - level_reopened) > 0.5:
        raise TestFailure ("the reopened session's kick is %.2f dB, the saved one %.2f dB" % (level_reopened, level_changed))

    check_own_outputs (args, env, folders, work, midi, settings, scripts)
    log ("passed")


if __name__ == "__main__":
    try:
        main ()
    except TestFailure as failure:
        log ("FAILED: " + str (failure))
        sys.exit (1)

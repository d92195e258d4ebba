#!/usr/bin/env python3
"""End-to-end test in a real DAW: Ardour 7, headless, with the built Thrumwell.vst3 and
Thrumwell.lv2, installed by scripts/install-bundles.sh into a scratch home.

Creates an Ardour session with the dummy backend, puts the VST3 build on one MIDI track and
the LV2 build on another, writes the same region of notes on both and exports each track
alone; checks that the VST3 export sounds at the notes and matches thrumwell-render of the
same notes in timing and level and that the LV2 export matches the VST3 one as closely, that
Ardour sees each build's seven named output buses, that a changed parameter survives saving
and reopening the session in both builds, that every value of the LV2 build as Ardour holds it
equals the value in the state the plug-in saved (after creating and after reopening), that each
own output of the VST3, exported alone, carries what thrumwell-render's stem of it carries, and
that a session whose LV2 state string was edited (a crafted size prefix, or a parameter that
differs from Ardour's) opens, plays and keeps Ardour's values. Everything runs in a temporary
folder (Ardour's and the plug-in's configuration included) and every step is bounded in time.
"""

import argparse
import array
import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import wave
from xml.etree import ElementTree

SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"
ARDOUR_LUA = "ardour7-lua"
RATE = 48000
LENGTH = 3 * RATE
# (sample, note, velocity): kick, snare, closed hat, clap, kick; on the beat grid at 120 BPM.
NOTES = [(12000, 36, 110), (36000, 38, 100), (60000, 42, 90), (84000, 39, 100), (108000, 36, 80)]
BUSES = ["Main", "Kick", "Snare", "Clap", "Closed Hat", "Open Hat", "Reverb"]
OWN_OUTPUTS = ["Kick Own Output", "Snare Own Output", "Clap Own Output", "Closed Hat Own Output",
               "Open Hat Own Output", "Reverb Own Output"]
# Kick Tune 50 -> 80 Hz, a value on the parameter's 0.1 Hz grid: the VST3 takes it normalised
# through its skew 0.6, the LV2 in hertz.
PARAMETER = "Kick Tune"
PARAMETER_VALUE = ((80.0 - 30.0) / 90.0) ** 0.6
LV2_PARAMETER_VALUE = 80.0
LV2_URI = "https://varnhollow.invalid/plugins/thrumwell"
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


def run (command, env, seconds, what, attempts=1):
    """Runs a command in its own process group; kills the whole group when it overruns.

    A step that can safely run twice may pass attempts=2: headless ardour7-lua now and then
    dies from a signal while it loads a session (seen about once in twenty runs on a loaded
    machine, with either plug-in format), and such a step is then run once more. A failure that
    the step reports itself, or a second crash, still fails the test."""
    for attempt in range (1, attempts + 1):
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
        if process.returncode < 0 and attempt < attempts:
            log ("%s died from signal %d; running it once more" % (what, -process.returncode))
            continue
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


def check_against_reference (exported, reference, names=("Ardour", "thrumwell-render")):
    """Timing and level of every note, and the first kick's waveform, against a reference
    render; names says whose the two are, for the messages."""
    here, there = names
    first = NOTES[0][0]
    if peak (exported, 0, first) > SILENCE:
        raise TestFailure ("the %s export is not silent before the first note (peak %.4f)" % (here, peak (exported, 0, first)))

    for (start, end), (_, note, _) in zip (note_windows (), NOTES):
        at = onset (exported, start - 100, start + 480)
        expected = onset (reference, start - 100, start + 480)
        if at is None:
            raise TestFailure ("the %s export is silent at note %d (sample %d)" % (here, note, start))
        if expected is None:
            raise TestFailure ("%s is silent at note %d (sample %d)" % (there, note, start))
        # Noise (even the kick's click) makes the threshold crossing wander by a few samples.
        if abs (at - start) > 48 or abs (at - expected) > 4:
            raise TestFailure ("note %d starts at sample %d in %s, %d in %s, placed at %d"
                               % (note, at, here, expected, there, start))
        level, reference_level = rms_db (exported, start, end), rms_db (reference, start, end)
        log ("note %3d at %6d: onset %d (%s %d), level %.2f dB (%s %.2f dB)"
             % (note, start, at, there, expected, level, there, reference_level))
        # The kick draws only its click from the noise source; snare, clap and hats are mostly
        # noise, whose level over one hit spreads by about 2 dB from seed to seed.
        tolerance = 0.5 if note in (35, 36) else 3.0
        if abs (level - reference_level) > tolerance:
            raise TestFailure ("note %d is %.2f dB in %s but %.2f dB in %s"
                               % (note, level, here, reference_level, there))

    # After its noise click the first kick (nothing rings before it) is the very same waveform
    # in both, to within the export's dither: a shift of one sample would show.
    start = NOTES[0][0]
    difference = max (abs (exported[c][i] - reference[c][i]) for c in (0, 1)
                      for i in range (start + RATE // 100, start + RATE // 10))
    log ("first kick after its click: largest difference %.5f" % difference)
    if difference > 0.002:
        raise TestFailure ("the first kick in %s differs from %s's by up to %.4f" % (here, there, difference))

    level, reference_level = rms_db (exported, 0, LENGTH), rms_db (reference, 0, LENGTH)
    log ("whole export %.2f dB (%s %.2f dB)" % (level, there, reference_level))
    if abs (level - reference_level) > 1.0:
        raise TestFailure ("the %s export is %.2f dB, %s %.2f dB" % (here, level, there, reference_level))


def check_own_outputs (args, env, folders, work, midi, settings, scripts):
    """Each of the plug-in's own outputs, exported alone from Ardour, against thrumwell-render's stems."""
    output = run ([ARDOUR_LUA, os.path.join (scripts, "OwnOutputs.lua")], env, args.timeout,
                  "ardour7-lua (own outputs)", attempts=2)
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


def check_buses (output, prefix, build):
    """The instrument's name, outputs and output buses as Ardour reports them for one build."""
    if keyed_lines (output, prefix + "PLUGIN") != ["Thrumwell"]:
        raise TestFailure ("the %s track's instrument is not Thrumwell: %s" % (build, keyed_lines (output, prefix + "PLUGIN")))
    if keyed_lines (output, prefix + "OUTPUTS") != ["14"]:
        raise TestFailure ("Ardour sees %s audio outputs of the %s, not 14" % (keyed_lines (output, prefix + "OUTPUTS"), build))
    buses = [line.split (" ", 1)[1] for line in keyed_lines (output, prefix + "BUS")]
    if buses != BUSES:
        raise TestFailure ("Ardour sees the %s's output buses %s, not %s" % (build, buses, BUSES))
    log ("%s output buses: %s" % (build, ", ".join (buses)))


def check_parameter_kept (created, reopened, prefix, build, expected):
    """The changed parameter as Ardour reads it back before saving and, where reopened is
    given, after reopening."""
    before = keyed_lines (created, prefix + "PARAMETER")
    after = keyed_lines (reopened, prefix + "PARAMETER") if reopened is not None else ["%.9f" % expected]
    if len (before) != 1 or len (after) != 1:
        raise TestFailure ("no %s parameter report (%s, %s)" % (build, before, after))
    saved, restored = float (before[0]), float (after[0])
    log ("%s %s: set %.7f, saved %.7f" % (build, PARAMETER, expected, saved)
         + (", restored %.7f" % restored if reopened is not None else ""))
    if abs (saved - expected) > 1e-6 * max (1.0, abs (expected)) or abs (restored - saved) > 1e-6 * max (1.0, abs (saved)):
        raise TestFailure ("%s of the %s was set to %.7f, read %.7f before saving and %.7f after reopening"
                           % (PARAMETER, build, expected, saved, restored))


def check_change_kept (folders, build, names):
    """The changed parameter raises the kick's pitch, and the reopened session sounds as saved."""
    _, mix = read_wav (os.path.join (folders["export"], names[0] + ".wav"))
    _, changed = read_wav (os.path.join (folders["export"], names[1] + ".wav"))
    _, reopened_mix = read_wav (os.path.join (folders["export"], names[2] + ".wav"))
    kick = NOTES[0][0]
    window = (kick + RATE // 10, kick + RATE // 4)   # after the pitch sweep has settled
    pitch_mix = crossings (mix[0], *window)
    pitch_changed = crossings (changed[0], *window)
    pitch_reopened = crossings (reopened_mix[0], *window)
    log ("%s kick cycles in 150 ms: before %d, changed %d, reopened %d" % (build, pitch_mix, pitch_changed, pitch_reopened))
    if pitch_changed < 1.3 * pitch_mix:
        raise TestFailure ("raising %s of the %s did not raise the kick's pitch (%d -> %d cycles)"
                           % (PARAMETER, build, pitch_mix, pitch_changed))
    if abs (pitch_reopened - pitch_changed) > 1:
        raise TestFailure ("the reopened session's %s kick has %d cycles, the saved one %d"
                           % (build, pitch_reopened, pitch_changed))
    level_changed, level_reopened = rms_db (changed, *window), rms_db (reopened_mix, *window)
    if abs (level_changed - level_reopened) > 0.5:
        raise TestFailure ("the reopened session's %s kick is %.2f dB, the saved one %.2f dB"
                           % (build, level_reopened, level_changed))


def saved_lv2_state (session, snapshot, path_only=False):
    """The state blob that Ardour saved for the LV2 build in a session snapshot: Ardour keeps
    an LV2 plug-in's own state (behind its state:interface) in the session's plugins folder,
    in the state folder that the snapshot's processor names. With path_only, the state file."""
    path = os.path.join (session, snapshot + ".ardour")
    if not os.path.isfile (path):
        raise TestFailure ("no session snapshot " + path)
    for processor in ElementTree.parse (path).getroot ().iter ("Processor"):
        if processor.get ("type") != "lv2" or processor.get ("unique-id") != LV2_URI:
            continue
        node = processor.find ("lv2")
        folder = os.path.join (session, "plugins", processor.get ("id"), node.get ("state-dir") if node is not None else "")
        state = os.path.join (folder, "state.ttl")
        if not os.path.isfile (state):
            raise TestFailure ("%s names no LV2 state file (%s)" % (path, state))
        if path_only:
            return state
        with open (state, encoding="utf-8") as f:
            match = re.search (r"<%s:StateString>\s*\"([^\"]+)\"" % re.escape (LV2_URI), f.read ())
        if match is None:
            raise TestFailure ("the LV2 state in %s holds no state blob of Thrumwell" % state)
        log ("%s: LV2 state in %s, %d characters" % (snapshot, os.path.relpath (state, session), len (match.group (1))))
        return match.group (1)
    raise TestFailure ("%s holds no Thrumwell LV2 processor" % path)


# The LV2 wrapper's state string: the blob's byte count, a dot, then six bits to a character in
# JUCE's own alphabet, least significant bits first (juce::MemoryBlock::toBase64Encoding).
JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
# copyXmlToBinary: a magic number and a size, each a little-endian uint32, then the XML.
XML_MAGIC = 0x21324356


def decode_state (text):
    count, _, payload = text.partition (".")
    data, bits, pending = bytearray (), 0, 0
    for c in payload:
        pending |= JUCE_BASE64.index (c) << bits
        bits += 6
        if bits >= 8:
            data.append (pending & 0xFF)
            pending >>= 8
            bits -= 8
    data = bytes (data[:int (count)])
    magic, _ = struct.unpack ("<II", data[:8])
    if magic != XML_MAGIC:
        raise TestFailure ("the LV2 state is not the plug-in's XML")
    return ElementTree.fromstring (data[8:].split (b"\0")[0].decode ("utf-8"))


def encode_state (root):
    xml = ElementTree.tostring (root, encoding="utf-8")
    data = struct.pack ("<II", XML_MAGIC, len (xml) + 1) + xml + b"\0"
    chars, bit = [], 0
    value = int.from_bytes (data, "little")
    for bit in range (0, len (data) * 8, 6):
        chars.append (JUCE_BASE64[(value >> bit) & 0x3F])
    return "%d.%s" % (len (data), "".join (chars))


def state_parameters (text):
    return {p.get ("id"): float (p.get ("value")) for p in decode_state (text).iter ("PARAM")}


def lv2_port_names (bundle):
    """Parameter ID -> port name, from the installed bundle's dsp.ttl."""
    with open (os.path.join (bundle, "dsp.ttl"), encoding="utf-8") as f:
        text = f.read ()
    return dict (re.findall (r'lv2:symbol "([A-Za-z0-9_]+)" ;\s*lv2:name "([^"]+)" ;\s*rdfs:comment', text))


def check_lv2_values (output, state, names, what):
    """Every LV2 value Ardour reports equals the value in the state the plug-in saved."""
    held = dict (line.split ("=", 1) for line in keyed_lines (output, "LV2_VALUE"))
    saved = state_parameters (state)
    if len (saved) < 89 or set (saved) - set (names):
        raise TestFailure ("%s: the LV2 state holds %d parameters, the bundle names %d" % (what, len (saved), len (names)))
    differing = []
    for identifier, value in saved.items ():
        label = names[identifier]
        if label not in held:
            raise TestFailure ("%s: Ardour reports no value for %s" % (what, label))
        if abs (float (held[label]) - value) > 1e-4 * max (1.0, abs (value)):
            differing.append ("%s: Ardour %s, plug-in %g" % (label, held[label], value))
    log ("%s: %d LV2 values in Ardour equal the plug-in's" % (what, len (saved) - len (differing)))
    if differing:
        raise TestFailure ("%s: Ardour and the LV2 build disagree on %d values: %s"
                           % (what, len (differing), "; ".join (differing[:8])))


def reopen_edited_copy (args, env, session, folders, name, new_state):
    """Reopens a copy of the saved session whose LV2 state string was replaced; returns the
    copy's folder and the reopen step's output."""
    copy = os.path.join (os.path.dirname (session), name)
    shutil.rmtree (copy, ignore_errors=True)
    shutil.copytree (session, copy)
    path = saved_lv2_state (copy, "thrumwell-test", path_only=True)
    with open (path, encoding="utf-8") as f:
        text = f.read ()
    text = re.sub (r"(<%s:StateString>\s*)\"[^\"]*\"" % re.escape (LV2_URI), lambda m: m.group (1) + '"' + new_state + '"', text)
    with open (path, "w", encoding="utf-8") as f:
        f.write (text)
    export = os.path.join (folders["export"], name)
    os.makedirs (export, exist_ok=True)
    output = run ([ARDOUR_LUA, os.path.join (os.path.dirname (os.path.abspath (__file__)), "ReopenSession.lua")],
                  dict (env, THRUMWELL_SESSION_DIR=copy, THRUMWELL_EXPORT_DIR=export), args.timeout,
                  "ardour7-lua (reopen %s)" % name, attempts=2)
    if "DONE" not in output.splitlines ():
        raise TestFailure ("reopening %s did not finish:\n%s" % (name, tail (output)))
    return copy, output


def check_edited_lv2_states (args, env, session, folders, names, saved_state):
    """A session whose LV2 state string was edited opens, plays, and Ardour's values stay the
    ones played: a crafted size prefix is a broken state (the plug-in keeps its own), and a
    blob whose parameter differs from Ardour's port gives way to the port."""
    crafted, output = reopen_edited_copy (args, env, session, folders, "crafted-state", "-2000000000.AAAA")
    resaved = saved_lv2_state (crafted, "reopened")
    check_lv2_values (output, resaved, names, "crafted state string")
    _, kick = read_wav (os.path.join (folders["export"], "crafted-state", "lv2-reopened.wav"))
    if peak (kick, NOTES[0][0], NOTES[0][0] + 2000) < 0.01:
        raise TestFailure ("the session with a crafted LV2 state does not play its kick")

    root = decode_state (saved_state)
    for p in root.iter ("PARAM"):
        if p.get ("id") == "kickTune":
            p.set ("value", "100")
    edited, output = reopen_edited_copy (args, env, session, folders, "edited-state", encode_state (root))
    resaved = saved_lv2_state (edited, "reopened")
    check_lv2_values (output, resaved, names, "state with another Kick Tune")
    if abs (state_parameters (resaved)["kickTune"] - LV2_PARAMETER_VALUE) > 1e-4:
        raise TestFailure ("the LV2 build plays Kick Tune %g from its edited state, not Ardour's %g"
                           % (state_parameters (resaved)["kickTune"], LV2_PARAMETER_VALUE))


def main ():
    parser = argparse.ArgumentParser ()
    parser.add_argument ("--artefacts", required=True, help="the folder holding VST3/Thrumwell.vst3 and LV2/Thrumwell.lv2")
    parser.add_argument ("--install", required=True, help="scripts/install-bundles.sh")
    parser.add_argument ("--render", required=True, help="the built thrumwell-render")
    parser.add_argument ("--work", required=True, help="a scratch folder (emptied first)")
    parser.add_argument ("--timeout", type=int, default=60, help="seconds per Ardour step")
    args = parser.parse_args ()

    if shutil.which (ARDOUR_LUA) is None or not os.access (SCANNER, os.X_OK):
        raise TestFailure ("Ardour 7 is not installed (%s or %s missing); scripts/setup.sh installs it"
                           % (ARDOUR_LUA, SCANNER))

    work = os.path.abspath (args.work)
    shutil.rmtree (work, ignore_errors=True)
    folders = {name: os.path.join (work, name) for name in ("home", "config", "cache", "export")}
    for folder in folders.values ():
        os.makedirs (folder)

    scripts = os.path.dirname (os.path.abspath (__file__))
    session = os.path.join (work, "session")
    env = dict (os.environ)
    env.update ({
        "HOME": folders["home"],
        "XDG_CONFIG_HOME": folders["config"],
        "XDG_CACHE_HOME": folders["cache"],
        "XDG_DATA_HOME": os.path.join (folders["home"], ".local", "share"),
        "VST3_PATH": os.path.join (folders["home"], ".vst3"),
        # The installed bundle, and the system's LV2 schema bundles and plug-ins beside it.
        "LV2_PATH": os.path.join (folders["home"], ".lv2") + ":/usr/lib/lv2",
        "THRUMWELL_SCRIPTS": scripts,
        "THRUMWELL_SESSION_DIR": session,
        "THRUMWELL_SESSION_NAME": "thrumwell-test",
        "THRUMWELL_EXPORT_DIR": folders["export"],
        "THRUMWELL_RATE": str (RATE),
        "THRUMWELL_LENGTH": str (LENGTH),
        "THRUMWELL_NOTES": ",".join ("%d:%d:%d" % note for note in NOTES),
        "THRUMWELL_PARAMETER": PARAMETER,
        "THRUMWELL_PARAMETER_VALUE": "%.9f" % PARAMETER_VALUE,
        "THRUMWELL_LV2_PARAMETER_VALUE": "%.9f" % LV2_PARAMETER_VALUE,
        "THRUMWELL_OWN_OUTPUTS": ";".join (OWN_OUTPUTS),
        "THRUMWELL_SETTINGS": ";".join ("%s=%g" % (label, value) for label, _, value in SETTINGS),
        "THRUMWELL_LV2_SETTINGS": ";".join ("%s=%g" % (label, value * 100.0) for label, _, value in SETTINGS),
    })
    # Headless. Without a DISPLAY, JUCE in the plug-in opens ":0.0", which may be another
    # program's X server (one that closes under the test kills Ardour): "none" is no display.
    env["DISPLAY"] = "none"

    # Installed as a user installs them, into the scratch home.
    run (["bash", args.install, os.path.abspath (args.artefacts)], env, args.timeout, "install-bundles.sh")
    installed = os.path.join (folders["home"], ".vst3", "Thrumwell.vst3")

    scanner_env = dict (env, LD_LIBRARY_PATH="/usr/lib/ardour7")
    run ([SCANNER, "-q", installed], scanner_env, args.timeout, "the VST3 scanner")
    cache = os.path.join (folders["cache"], "ardour7", "vst")
    if not os.path.isdir (cache) or not any (name.endswith (".v3i") for name in os.listdir (cache)):
        raise TestFailure ("the VST3 scanner wrote no cache entry for " + installed)

    created = run ([ARDOUR_LUA, os.path.join (scripts, "CreateSession.lua")], env, args.timeout,
                   "ardour7-lua (create, export, save)")
    if "DONE" not in created.splitlines ():
        raise TestFailure ("creating the session did not finish:\n" + tail (created))

    # Each build's buses, as Ardour sees them.
    check_buses (created, "", "VST3")
    check_buses (created, "LV2_", "LV2")
    saved_state = saved_lv2_state (session, "thrumwell-test")
    names = lv2_port_names (os.path.join (folders["home"], ".lv2", "Thrumwell.lv2"))
    check_lv2_values (created, saved_state, names, "created session")

    reopened = run ([ARDOUR_LUA, os.path.join (scripts, "ReopenSession.lua")], env, args.timeout,
                    "ardour7-lua (reopen, export)", attempts=2)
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

    # The LV2 build plays the same notes as the VST3 build, as closely as the VST3 matches
    # thrumwell-render (each instance draws its own noise).
    rate, lv2_mix = read_wav (os.path.join (folders["export"], "lv2-mix.wav"))
    if rate != RATE or len (lv2_mix[0]) != LENGTH:
        raise TestFailure ("the LV2 export has %d samples at %d Hz, not %d at %d" % (len (lv2_mix[0]), rate, LENGTH, RATE))
    check_against_reference (lv2_mix, mix, ("the LV2", "the VST3"))

    # The changed parameter, before saving and after reopening.
    check_parameter_kept (created, reopened, "", "VST3", PARAMETER_VALUE)
    # The LV2 build's parameters are ports whose values Ardour saves and restores itself; the
    # reopened plug-in plays them, and saves the state it was opened with.
    check_parameter_kept (created, reopened, "LV2_", "LV2", LV2_PARAMETER_VALUE)
    check_lv2_values (reopened, saved_lv2_state (session, "reopened"), names, "reopened session")
    if saved_lv2_state (session, "reopened") != saved_state:
        raise TestFailure ("the reopened LV2 build saves another state than the one it was opened with")
    check_change_kept (folders, "VST3", ("mix", "changed", "reopened"))
    check_change_kept (folders, "LV2", ("lv2-mix", "lv2-changed", "lv2-reopened"))

    check_own_outputs (args, env, folders, work, midi, settings, scripts)
    check_edited_lv2_states (args, env, session, folders, names, saved_state)
    log ("passed")


if __name__ == "__main__":
    try:
        main ()
    except TestFailure as failure:
        log ("FAILED: " + str (failure))
        sys.exit (1)

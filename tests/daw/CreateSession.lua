-- Runs inside ardour7-lua. Builds a session with two MIDI tracks, Thrumwell's VST3 build on
-- "Drums" and its LV2 build on "Drums LV2", writes the same region of notes on both, reports
-- each instrument's output buses, exports each track alone, changes a parameter on both,
-- exports again and saves. Settings come from the environment (see ArdourSessionTest.py);
-- every line the driver reads starts with a capitalised keyword, "LV2_" for the LV2 track.

local scripts = os.getenv ("THRUMWELL_SCRIPTS")
local tracks = dofile (scripts .. "/Tracks.lua")
local fail = tracks.fail

local dir = os.getenv ("THRUMWELL_SESSION_DIR")
local name = os.getenv ("THRUMWELL_SESSION_NAME")
local exportDir = os.getenv ("THRUMWELL_EXPORT_DIR")
local rate = tonumber (os.getenv ("THRUMWELL_RATE"))
local length = tonumber (os.getenv ("THRUMWELL_LENGTH"))
local notes = os.getenv ("THRUMWELL_NOTES")
local parameterName = os.getenv ("THRUMWELL_PARAMETER")
-- Per build: "Name=value;Name=value" and the changed parameter's value, in that build's units.
local settings = { vst3 = os.getenv ("THRUMWELL_SETTINGS") or "", lv2 = os.getenv ("THRUMWELL_LV2_SETTINGS") or "" }
local parameterValue = { vst3 = tonumber (os.getenv ("THRUMWELL_PARAMETER_VALUE")),
                         lv2 = tonumber (os.getenv ("THRUMWELL_LV2_PARAMETER_VALUE")) }

if not (scripts and dir and name and exportDir and rate and length and notes and parameterName
        and parameterValue.vst3 and parameterValue.lv2) then
    fail ("missing settings")
end

if not create_session (dir, name, rate) then fail ("cannot create a session in " .. dir) end
print ("STEP session created")

local pluginTypes = { vst3 = ARDOUR.PluginType.VST3, lv2 = ARDOUR.PluginType.LV2 }
local prefixes = { vst3 = "", lv2 = "LV2_" }

local function addTrack (kind)
    local info = ARDOUR.LuaAPI.new_plugin_info ("Thrumwell", pluginTypes[kind])
    if info:isnil () then fail ("Ardour does not know Thrumwell's " .. kind .. " build") end

    local list = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
                                         ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
                                         true, info, nil, nil, 1, tracks.names[kind],
                                         ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
    if list:size () ~= 1 then fail ("cannot create the " .. tracks.names[kind] .. " track") end
    local track = list:front ():to_track ()

    local insert = tracks.instrument (kind):to_insert ()
    local plugin = insert:plugin (0)
    local prefix = prefixes[kind]
    print (prefix .. "PLUGIN " .. plugin:name ())
    print (prefix .. "OUTPUTS " .. insert:natural_output_streams ():n_audio ())
    for i = 0, insert:natural_output_streams ():n_audio () - 1, 2 do
        local port = plugin:describe_io_port (ARDOUR.DataType ("audio"), false, i)
        print (prefix .. "BUS " .. i .. " " .. port.group_name)
    end

    -- Unity from the instrument to the master bus.
    track:panner_shell ():set_bypassed (true)

    -- An empty MIDI region: bounce the still-empty track, then place the result.
    local region = track:bounce_range (0, length, ARDOUR.InterThreadInfo (), ARDOUR.LuaAPI.nil_proc (), false, "notes")
    if region:isnil () then fail ("cannot make a MIDI region") end
    local playlist = track:playlist ()
    Session:begin_reversible_command ("insert region")
    playlist:to_stateful ():clear_changes ()
    playlist:add_region (region, Temporal.timepos_t (0), 1, false)
    Session:add_stateful_diff_command (playlist:to_statefuldestructible ())
    Session:commit_reversible_command (nil)

    local model = region:to_midiregion ():midi_source (0):model ()
    local command = model:new_note_diff_command ("add notes")
    local tempoMap = Temporal.TempoMap.read ()
    local count = 0
    for sample, note, velocity in string.gmatch (notes, "(%d+):(%d+):(%d+)") do
        local start = tempoMap:quarters_at (Temporal.timepos_t (tonumber (sample)))
        command:add (ARDOUR.LuaAPI.new_noteptr (9, start, Temporal.Beats (0, 240), tonumber (note), tonumber (velocity)))
        count = count + 1
    end
    model:apply_command (Session, command)
    print (prefix .. "NOTES " .. count)
end

addTrack ("vst3")
addTrack ("lv2")

for _, kind in ipairs ({ "vst3", "lv2" }) do
    for label, value in string.gmatch (settings[kind], "([^=;]+)=([^;]+)") do
        tracks.set (kind, label, tonumber (value))
    end
end

tracks.solo ("vst3")
tracks.export ("mix", exportDir, length)
tracks.solo ("lv2")
tracks.export ("lv2-mix", exportDir, length)

for _, kind in ipairs ({ "vst3", "lv2" }) do
    tracks.set (kind, parameterName, parameterValue[kind])
    print (string.format ("%sPARAMETER %.9f", prefixes[kind], tracks.get (kind, parameterName)))
end

tracks.export ("lv2-changed", exportDir, length)
-- Every value of the LV2 build as Ardour holds it, for comparison with the state it saves.
tracks.printValues ("LV2_")
tracks.solo ("vst3")
tracks.export ("changed", exportDir, length)

if Session:save_state ("", false, false, false, false, false) ~= 0 then fail ("cannot save the session") end
print ("STEP saved")

collectgarbage ()
close_session ()
print ("DONE")

-- Runs inside ardour7-lua. Builds a session with Thrumwell on a MIDI track, writes a region of
-- notes, reports the plug-in's output buses, exports the mix, changes a parameter, exports
-- again and saves. Settings come from the environment (see ArdourSessionTest.py); every line
-- the driver reads starts with a capitalised keyword.

local function fail (message)
    print ("FAIL " .. message)
    io.stdout:flush ()
    os.exit (2)
end

local dir = os.getenv ("THRUMWELL_SESSION_DIR")
local name = os.getenv ("THRUMWELL_SESSION_NAME")
local exportDir = os.getenv ("THRUMWELL_EXPORT_DIR")
local rate = tonumber (os.getenv ("THRUMWELL_RATE"))
local length = tonumber (os.getenv ("THRUMWELL_LENGTH"))
local notes = os.getenv ("THRUMWELL_NOTES")
local parameterName = os.getenv ("THRUMWELL_PARAMETER")
local parameterValue = tonumber (os.getenv ("THRUMWELL_PARAMETER_VALUE"))
local settings = os.getenv ("THRUMWELL_SETTINGS") or "" -- "Name=normalised;Name=normalised"
local wavPreset = "75969a1c-3133-4694-864b-a1fa50e43348" -- "WAV @ session-rate", 16-bit

if not (dir and name and exportDir and rate and length and notes and parameterName and parameterValue) then
    fail ("missing settings")
end

if not create_session (dir, name, rate) then fail ("cannot create a session in " .. dir) end
print ("STEP session created")

local info = ARDOUR.LuaAPI.new_plugin_info ("Thrumwell", ARDOUR.PluginType.VST3)
if info:isnil () then fail ("Ardour does not know the Thrumwell VST3 (scanner cache missing?)") end

local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
                                       ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
                                       true, info, nil, nil, 1, "Drums",
                                       ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
if tracks:size () ~= 1 then fail ("cannot create the MIDI track") end
local track = tracks:front ():to_track ()

local processor = track:nth_plugin (0)
if processor:isnil () then fail ("the track has no instrument") end
local insert = processor:to_insert ()
local plugin = insert:plugin (0)
print ("PLUGIN " .. plugin:name ())
print ("OUTPUTS " .. insert:natural_output_streams ():n_audio ())

for i = 0, insert:natural_output_streams ():n_audio () - 1, 2 do
    local port = plugin:describe_io_port (ARDOUR.DataType ("audio"), false, i)
    print ("BUS " .. i .. " " .. port.group_name)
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
print ("NOTES " .. count)

local function export (fileName)
    local e = Session:simple_export ()
    if not e:set_preset (wavPreset) then fail ("no WAV export preset") end
    e:set_folder (exportDir)
    e:set_name (fileName)
    e:set_range (0, length)
    if not e:check_outputs () then fail ("the master bus has no outputs") end
    if not e:run_export () then fail ("export " .. fileName .. " failed") end
    print ("EXPORTED " .. fileName)
end

local function parameterIndex (label)
    for i = 0, plugin:parameter_count () - 1 do
        if plugin:parameter_label (i) == label then return i end
    end
    fail ("no parameter named " .. label)
end

for label, value in string.gmatch (settings, "([^=;]+)=([^;]+)") do
    if not ARDOUR.LuaAPI.set_processor_param (processor, parameterIndex (label), tonumber (value)) then
        fail ("cannot set " .. label)
    end
end

export ("mix")

local index = parameterIndex (parameterName)
if not ARDOUR.LuaAPI.set_processor_param (processor, index, parameterValue) then fail ("cannot set " .. parameterName) end
print (string.format ("PARAMETER %d %.9f", index, ARDOUR.LuaAPI.get_processor_param (processor, index)))

export ("changed")

if Session:save_state ("", false, false, false, false, false) ~= 0 then fail ("cannot save the session") end
print ("STEP saved")

region = nil; model = nil; command = nil; playlist = nil
plugin = nil; insert = nil; processor = nil; track = nil; tracks = nil; info = nil
close_session ()
print ("DONE")

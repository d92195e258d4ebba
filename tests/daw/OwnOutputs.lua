-- Runs inside ardour7-lua after ReopenSession.lua. Switches every own output of Thrumwell on,
-- opens the instrument up to all 14 of its outputs (plus the MIDI output that a configured
-- instrument needs) and exports each stereo bus alone by patching only that pair of the track's
-- outputs into the master bus. The LV2 track stays muted. The session is not saved.

local function fail (message)
    print ("FAIL " .. message)
    io.stdout:flush ()
    os.exit (2)
end

local dir = os.getenv ("THRUMWELL_SESSION_DIR")
local name = os.getenv ("THRUMWELL_SESSION_NAME")
local exportDir = os.getenv ("THRUMWELL_EXPORT_DIR")
local length = tonumber (os.getenv ("THRUMWELL_LENGTH"))
local switches = os.getenv ("THRUMWELL_OWN_OUTPUTS") -- "Kick Own Output;Snare Own Output;..."

if not (dir and name and exportDir and length and switches) then fail ("missing settings") end
if not load_session (dir, name) then fail ("cannot open the session in " .. dir) end
dofile (os.getenv ("THRUMWELL_SCRIPTS") .. "/Tracks.lua").solo ("vst3")

local route = Session:route_by_name ("Drums")
if route:isnil () then fail ("no track named Drums") end
local processor = route:nth_plugin (0)
if processor:isnil () then fail ("the reopened session has no Thrumwell") end
local insert = processor:to_insert ()
local plugin = insert:plugin (0)

local function parameterIndex (label)
    for i = 0, plugin:parameter_count () - 1 do
        if plugin:parameter_label (i) == label then return i end
    end
    fail ("no parameter named " .. label)
end

local outputs = ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 14)
outputs:set (ARDOUR.DataType ("midi"), 1)
if not route:customize_plugin_insert (processor, 1, outputs, ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 0)) then
    fail ("cannot open the instrument's 14 outputs")
end
local identity = ARDOUR.ChanMapping ()
for i = 0, 13 do identity:set (ARDOUR.DataType ("audio"), i, i) end
insert:set_output_map (0, identity)

for label in string.gmatch (switches, "[^;]+") do
    if not ARDOUR.LuaAPI.set_processor_param (processor, parameterIndex (label), 1) then fail ("cannot set " .. label) end
end

-- The plug-in takes a reconfiguration and its new parameters on the next process cycles; a
-- first export lets them settle before anything is measured.
local function export (fileName)
    local e = Session:simple_export ()
    if not e:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348") then fail ("no WAV export preset") end
    e:set_folder (exportDir)
    e:set_name (fileName)
    e:set_range (0, length)
    if not e:check_outputs () then fail ("the master bus has no outputs") end
    if not e:run_export () then fail ("export " .. fileName .. " failed") end
    print ("EXPORTED " .. fileName)
end

export ("settle")

local trackOut = route:output ()
if trackOut:n_ports ():n_audio () ~= 14 then fail ("the track has " .. trackOut:n_ports ():n_audio () .. " outputs, not 14") end
local masterIn = Session:master_out ():input ()
print ("TRACK_OUTPUTS " .. trackOut:n_ports ():n_audio ())

for bus = 0, 6 do
    for i = 0, 13 do trackOut:audio (i):disconnect_all () end
    if trackOut:audio (2 * bus):connect (masterIn:audio (0):name ()) ~= 0
       or trackOut:audio (2 * bus + 1):connect (masterIn:audio (1):name ()) ~= 0 then
        fail ("cannot patch bus " .. bus .. " to the master bus")
    end

    export ("bus-" .. bus)
end

identity = nil; outputs = nil; plugin = nil; insert = nil; processor = nil; route = nil
trackOut = nil; masterIn = nil
close_session ()
print ("DONE")

-- Runs inside ardour7-lua. Reopens the session CreateSession.lua saved, reports the changed
-- parameter as the plug-in restored it and exports the mix again.

local function fail (message)
    print ("FAIL " .. message)
    io.stdout:flush ()
    os.exit (2)
end

local dir = os.getenv ("THRUMWELL_SESSION_DIR")
local name = os.getenv ("THRUMWELL_SESSION_NAME")
local exportDir = os.getenv ("THRUMWELL_EXPORT_DIR")
local length = tonumber (os.getenv ("THRUMWELL_LENGTH"))
local parameterName = os.getenv ("THRUMWELL_PARAMETER")

if not (dir and name and exportDir and length and parameterName) then fail ("missing settings") end
if not load_session (dir, name) then fail ("cannot open the session in " .. dir) end
print ("STEP session opened")

local processor = nil
for route in Session:get_routes ():iter () do
    if route:name () == "Drums" then processor = route:nth_plugin (0) end
end
if processor == nil or processor:isnil () then fail ("the reopened session has no Thrumwell") end

local plugin = processor:to_insert ():plugin (0)
local index = -1
for i = 0, plugin:parameter_count () - 1 do
    if plugin:parameter_label (i) == parameterName then index = i end
end
if index < 0 then fail ("no parameter named " .. parameterName) end
print (string.format ("PARAMETER %d %.9f", index, ARDOUR.LuaAPI.get_processor_param (processor, index)))

local e = Session:simple_export ()
if not e:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348") then fail ("no WAV export preset") end
e:set_folder (exportDir)
e:set_name ("reopened")
e:set_range (0, length)
if not e:check_outputs () then fail ("the master bus has no outputs") end
if not e:run_export () then fail ("export reopened failed") end
print ("EXPORTED reopened")

e = nil; plugin = nil; processor = nil
close_session ()
print ("DONE")

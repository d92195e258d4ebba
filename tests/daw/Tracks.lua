-- Shared by the session scripts (loaded with dofile): the two Thrumwell tracks, one with the
-- VST3 build ("Drums") and one with the LV2 build ("Drums LV2"), and how to reach their
-- parameters. VST3 parameters are plug-in parameters with normalised values; LV2 parameters
-- are input control ports with values in the parameter's own units, reached through the
-- port's automation control (Ardour numbers LV2 parameters by port index).

local tracks = {}

tracks.names = { vst3 = "Drums", lv2 = "Drums LV2" }
tracks.wavPreset = "75969a1c-3133-4694-864b-a1fa50e43348" -- "WAV @ session-rate", 16-bit


function tracks.fail (message)
    print ("FAIL " .. message)
    io.stdout:flush ()
    os.exit (2)
end

function tracks.route (kind)
    local route = Session:route_by_name (tracks.names[kind])
    if route:isnil () then tracks.fail ("no track named " .. tracks.names[kind]) end
    return route
end

function tracks.instrument (kind)
    local processor = tracks.route (kind):nth_plugin (0)
    if processor:isnil () then tracks.fail ("the " .. tracks.names[kind] .. " track has no instrument") end
    return processor
end

local function parameterIndex (processor, label)
    local plugin = processor:to_insert ():plugin (0)
    for i = 0, plugin:parameter_count () - 1 do
        if plugin:parameter_label (i) == label then return i end
    end
    return nil
end

-- Every input control port of the LV2 build: its label and its automation control.
function tracks.portControls (processor)
    local plugin = processor:to_insert ():plugin (0)
    local automatable = processor:to_automatable ()
    local result = {}
    for i = 0, plugin:parameter_count () - 1 do
        local control = automatable:automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, i), false)
        if not control:isnil () then
            table.insert (result, { label = plugin:parameter_label (i), control = control })
        end
    end
    return result
end

local function portControl (processor, label)
    for _, port in ipairs (tracks.portControls (processor)) do
        if port.label == label then return port.control end
    end
    return nil
end

-- Prints every LV2 parameter as Ardour holds it: "<prefix>VALUE <label>=<value>".
function tracks.printValues (prefix)
    for _, port in ipairs (tracks.portControls (tracks.instrument ("lv2"))) do
        print (string.format ("%sVALUE %s=%.9g", prefix, port.label, port.control:get_value ()))
    end
end

function tracks.set (kind, label, value)
    local processor = tracks.instrument (kind)
    if kind == "vst3" then
        local index = parameterIndex (processor, label)
        if index == nil or not ARDOUR.LuaAPI.set_processor_param (processor, index, value) then
            tracks.fail ("cannot set " .. label .. " on the " .. tracks.names[kind] .. " track")
        end
    else
        local control = portControl (processor, label)
        if control == nil then tracks.fail ("no parameter named " .. label .. " on the " .. tracks.names[kind] .. " track") end
        control:set_value (value, PBD.GroupControlDisposition.NoGroup)
    end
end

function tracks.get (kind, label)
    local processor = tracks.instrument (kind)
    if kind == "vst3" then
        local index = parameterIndex (processor, label)
        if index == nil then tracks.fail ("no parameter named " .. label) end
        return ARDOUR.LuaAPI.get_processor_param (processor, index)
    end
    local control = portControl (processor, label)
    if control == nil then tracks.fail ("no parameter named " .. label .. " on the " .. tracks.names[kind] .. " track") end
    return control:get_value ()
end

-- Only this track reaches the master bus.
function tracks.solo (kind)
    for other, name in pairs (tracks.names) do
        local route = Session:route_by_name (name)
        if not route:isnil () then
            route:mute_control ():set_value (other == kind and 0 or 1, PBD.GroupControlDisposition.NoGroup)
        end
    end
end

function tracks.export (fileName, exportDir, length)
    local e = Session:simple_export ()
    if not e:set_preset (tracks.wavPreset) then tracks.fail ("no WAV export preset") end
    e:set_folder (exportDir)
    e:set_name (fileName)
    e:set_range (0, length)
    if not e:check_outputs () then tracks.fail ("the master bus has no outputs") end
    if not e:run_export () then tracks.fail ("export " .. fileName .. " failed") end
    print ("EXPORTED " .. fileName)
end

return tracks

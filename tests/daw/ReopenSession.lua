-- Runs inside ardour7-lua. Reopens the session CreateSession.lua saved (or an edited copy of
-- it), reports the changed parameter as the VST3 build restored it and every value of the LV2
-- build as Ardour holds it, exports each track alone again and saves the
-- reopened session as the snapshot "reopened" (so that the driver can compare the LV2 build's
-- state with the one it was opened with).

local scripts = os.getenv ("THRUMWELL_SCRIPTS")
local tracks = dofile (scripts .. "/Tracks.lua")
local fail = tracks.fail

local dir = os.getenv ("THRUMWELL_SESSION_DIR")
local name = os.getenv ("THRUMWELL_SESSION_NAME")
local exportDir = os.getenv ("THRUMWELL_EXPORT_DIR")
local length = tonumber (os.getenv ("THRUMWELL_LENGTH"))
local parameterName = os.getenv ("THRUMWELL_PARAMETER")

if not (dir and name and exportDir and length and parameterName) then fail ("missing settings") end
if not load_session (dir, name) then fail ("cannot open the session in " .. dir) end
print ("STEP session opened")

print (string.format ("PARAMETER %.9f", tracks.get ("vst3", parameterName)))
print (string.format ("LV2_PARAMETER %.9f", tracks.get ("lv2", parameterName)))
tracks.printValues ("LV2_")

tracks.solo ("vst3")
tracks.export ("reopened", exportDir, length)
tracks.solo ("lv2")
tracks.export ("lv2-reopened", exportDir, length)

if Session:save_state ("reopened", false, false, false, false, false) ~= 0 then fail ("cannot save the snapshot") end
print ("STEP saved")

collectgarbage ()
close_session ()
print ("DONE")

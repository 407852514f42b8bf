-- Run by ardour7-lua for VSTPluginArdourTest: a new session in the folder
-- arg[1] with two stereo tracks, each with Ardour's own sine generator
-- (SinGen, 1 kHz at -18 dB), one followed by the plug-in named arg[2] of
-- the format arg[3] ("LXVST" or "VST3").
-- Once the generators' gain ramps settled, one second of each track is
-- bounced (plug-ins included, before the fader) and the files are printed
-- as "bounced TRACK CHANNEL: PATH" lines.
local folder, plugin_name, format = arg[1], arg[2], arg[3]
AudioEngine:set_backend ("None (Dummy)", "", "")
assert (AudioEngine:start (false) == 0, "the engine did not start")
assert (create_session (folder, "render", 48000), "no session")

local function make_track (name, with_plugin)
  local track = Session:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
                                         ARDOUR.TrackMode.Normal, true, false):front ()
  local generator = ARDOUR.LuaAPI.new_plugin (Session, "SinGen", ARDOUR.PluginType.Lua, "")
  assert (not generator:isnil (), "no SinGen")
  track:add_processor_by_index (generator, 0, nil, true)
  if with_plugin then
    local plugin = ARDOUR.LuaAPI.new_plugin (Session, plugin_name, ARDOUR.PluginType[format], "")
    assert (not plugin:isnil (), "ardour did not load " .. plugin_name)
    assert (track:add_processor_by_index (plugin, 1, nil, true) == 0, "the plug-in did not fit the track")
    local insert = plugin:to_insert ()
    print ("loaded: " .. plugin:display_name ())
    print ("streams: " .. insert:input_streams ():n_audio () .. " " .. insert:output_streams ():n_audio ())
  end
  return track
end

local tracks = { make_track ("with", true), make_track ("without", false) }
ARDOUR.LuaAPI.usleep (6000000)
for i, track in ipairs (tracks) do
  local region = track:bounce_range (0, 48000, ARDOUR.InterThreadInfo (), track:main_outs (), false, "bounce" .. i)
  assert (not region:isnil (), "the bounce failed")
  local audio = region:to_audioregion ()
  for c = 0, audio:n_channels () - 1 do
    print ("bounced " .. track:name () .. " " .. c .. ": " .. audio:source (c):to_filesource ():path ())
  end
end
close_session ()
AudioEngine:stop (false)

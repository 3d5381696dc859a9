-- Incapable Helmsman: A pilot who crashed his own ship needs a ride to the target planet. Do not let him steer.
local quest = require "lib.quest"
local q = require("lib.passengers").new{ key = "INCAPABLEHELMSMAN", seats = 1, reward = 800, days = 10 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

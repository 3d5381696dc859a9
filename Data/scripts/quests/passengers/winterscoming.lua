-- Winter's Coming: Families leave for the warmer the target planet before the ice comes.
local quest = require "lib.quest"
local q = require("lib.passengers").new{ key = "WINTERSCOMING", seats = 4, reward = 1500, days = 12 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

-- Games Fair 3014: Gamers head to the biggest fair of the year on the target planet.
local quest = require "lib.quest"
local q = require("lib.passengers").new{ key = "GAMESCOM3014", seats = 4, reward = 1500, days = 7 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

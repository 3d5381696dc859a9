-- Picky Task Force: Inspectors travel to the target planet and complain about everything on the way.
local quest = require "lib.quest"
local q = require("lib.passengers").new{ key = "PICKYTASKFORCE", seats = 3, reward = 1600, days = 9, mood = 0.4 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

-- Defend the Station: Raiders threaten the stations of the first planet and the target planet.
local quest = require "lib.quest"
local q = require("lib.fight").new{ key = "MULTIDEFENDSTATION", reward = 3000, days = 14, stops = 2, shields = 0.4 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

-- Headhunting: A wanted man hops between the first planet and the target planet. Catch him at the second.
local quest = require "lib.quest"
local q = require("lib.fight").new{ key = "MULTIHEADHUNTING", reward = 3400, days = 15, stops = 2 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

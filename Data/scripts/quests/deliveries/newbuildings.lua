-- New Buildings: A new district rises on the target planet. It needs some loads of building parts.
local quest = require "lib.quest"
local q = require("lib.delivery").new{ key = "NEWBUILDINGS", amount = 10, reward = 1600, days = 14 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

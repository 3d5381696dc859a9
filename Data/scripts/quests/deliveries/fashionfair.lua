-- Fashion Fair: A fashion fair on the target planet waits for some crates of fabric.
local quest = require "lib.quest"
local q = require("lib.delivery").new{ key = "FASHIONFAIR", amount = 4, reward = 1100, days = 8 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

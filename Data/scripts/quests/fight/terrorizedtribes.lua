-- Terrorized Tribes: Raiders bother the settlers of the target planet. The elders collected a reward.
local quest = require "lib.quest"
local q = require("lib.fight").new{ key = "TERRORIZEDTRIBES", reward = 2500, days = 12 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

-- Zeltob Gangs: Zeltob gangs gather near the first planet; their leader waits at the target planet.
local quest = require "lib.quest"
local q = require("lib.fight").new{ key = "MULTIZELTOBGANGS", reward = 3200, days = 14, stops = 2 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

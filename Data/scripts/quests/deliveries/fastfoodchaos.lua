-- Fast Food Chaos: A burger chain on the target planet ran out of patties. some units, hot or not, within a few days.
local quest = require "lib.quest"
local q = require("lib.delivery").new{ key = "FASTFOODCHAOS", amount = 5, reward = 900, days = 6 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

-- On Fire: A fire rages on the target planet. Bring some units of extinguishing foam, fast.
local quest = require "lib.quest"
local q = require("lib.delivery").new{ key = "ONFIRE", amount = 6, reward = 1800, days = 5 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

-- Fatal Flat Rate: A debt collector with too many guns waits at the target planet. The debtors pay you to meet him first.
local quest = require "lib.quest"
local q = require("lib.fight").new{ key = "FATALFLATRATE", reward = 2300, days = 10 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

-- Thinker's Delights: Chess sets and tea for the philosophers' retreat on the target planet.
local quest = require "lib.quest"
local q = require("lib.delivery").new{ key = "THINKERSDELIGHTS", amount = 3, reward = 900, days = 9 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

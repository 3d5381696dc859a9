-- Four-Leaf Clover: A gambler on the target planet swears by clover from this planet. some pots of it, please.
local quest = require "lib.quest"
local q = require("lib.delivery").new{ key = "FOURLEAFCLOVER", amount = 2, reward = 700, days = 9 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

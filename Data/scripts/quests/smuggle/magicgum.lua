-- Magic Gum: Chewing gum that makes you see colours. some boxes for a club on the target planet.
local quest = require "lib.quest"
local q = require("lib.smuggling").new{ key = "MAGICGUM", amount = 3, value = 1250, reward = 2000, days = 10 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

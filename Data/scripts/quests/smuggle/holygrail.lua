-- Holy Grail: A relic hunter wants a certain cup on the target planet. The museum there must not find out.
local quest = require "lib.quest"
local q = require("lib.smuggling").new{ key = "HOLYGRAIL", amount = 1, value = 4000, reward = 3500, days = 15 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

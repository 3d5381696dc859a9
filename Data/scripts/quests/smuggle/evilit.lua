-- Evil It: Nobody says what sleeps in these some crates. Get them past customs on the target planet.
local quest = require "lib.quest"
local q = require("lib.smuggling").new{ key = "EVILIT", amount = 4, value = 1500, reward = 2600, days = 14 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

-- The Pizza Recipe: A grandmother's recipe and its some sacks of special flour go to her grandson on the target planet.
local quest = require "lib.quest"
local q = require("lib.delivery").new{ key = "PIZZARECIPE", amount = 3, reward = 800, days = 8 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)

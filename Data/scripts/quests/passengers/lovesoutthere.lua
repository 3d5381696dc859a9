-- Love's Out There: A couple elopes to the target planet. Their families must not catch up.
local quest = require "lib.quest"
local q = require("lib.passengers").new{ key = "LOVESOUTTHERE", seats = 2, reward = 1300, days = 6 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
